// Check reporters and the diagnostic (abnormal-end) log: recorded as facts, checks also printed.
#include "Framework/QORDiagnostics.h"

#include "Platform/Facts.h"

#include <cstdio>
#include <string>

namespace {

// Turns failed checks and abnormal-end lines into recorded facts. Each check function builds one
// text, ends it with the source and line from Where, and passes it to ReportCheck, which prints
// and records it; the log function records its line without printing.
std::string Where(const char* source, int line) {
  return std::string(" (") + (source ? source : "?") + ", line " + std::to_string(line) + ")";
}

/// `what` is the report without the place it comes from, which journals compare.
void ReportCheck(std::string what, const char* source, int line) {
  std::string report = what + Where(source, line);
  std::fprintf(stderr, "check failure: %s\n", report.c_str());
  qor::RecordFact({qor::FactKind::CheckFailure, std::move(report), std::move(what), 0, {}, {}, {}, 0});
}

const char* OrEmpty(const char* text) {
  return text ? text : "";
}

} // namespace

void Check_Pointer_Failed__(const char* expression, const char* source, int line) {
  ReportCheck(std::string("null pointer ") + OrEmpty(expression), source, line);
}

void Check_TRUE_Failed__(const char* expression, const char* source, int line, const char* message) {
  std::string report = std::string("false: ") + OrEmpty(expression);
  if (message && *message) report += std::string(": ") + message;
  ReportCheck(report, source, line);
}

void CheckFailure__(const char* message, const char* source, int line) {
  ReportCheck(OrEmpty(message), source, line);
}

void QORSysLogAbend(const char* line) {
  qor::RecordFact({qor::FactKind::Log, OrEmpty(line), {}, 0, {}, {}, {}, 0});
}
