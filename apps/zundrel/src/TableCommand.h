// `zundrel table export` and `zundrel table import`: a product's parameters to and from the CSV file
// that the studio exchanges with spreadsheets, through the same code (Exchange), so that a script or
// a CI job can update parameters from a spreadsheet: each change goes through the module's edit
// panel, the preview is printed, and what the module takes is written as one save or one revision.
#pragma once

#include "Platform/Settings.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace zundrel {

struct TableRequest {
  /// A model file, `URL#ROOT` of a product in a repository, or '-' (standard input, export only).
  std::string model;
  /// The CSV file; '-' for standard output (export) or input (import).
  std::string file;
  /// export: the columns written, in this order; empty for all of them.
  std::vector<std::string> columns;
  /// import: print the changes and what the module says of each, and write nothing.
  bool dryRun = false;
  /// import: print only the refused changes and the summary.
  bool quiet = false;
  /// The session's locale and switches, in which the module answers.
  qor::SessionSettings settings;
  /// Who the revision of an import is by (the user name when empty).
  std::string author;
  /// The largest CSV file (and model on standard input) read, in bytes; 0 for no limit.
  std::uint64_t maxInputBytes = 0;
};

/// Writes every parameter of the product, object by object, as the studio's export of the whole
/// product writes them. Status 0, or 2 (with a message on `errors`) when the product cannot be
/// read or the file written.
int RunTableExport(const TableRequest& request, std::ostream& out, std::ostream& errors);

/// Reads the CSV file, plans its changes, tries each through the module and prints them; unless a
/// dry run, writes them as one save of the model file or one revision of the repository when the
/// module takes every one. Status 0 when everything was written (or nothing was to change), 1 when
/// a change is refused (nothing is written), 2 when the file or the product cannot be read or
/// written.
int RunTableImport(const TableRequest& request, std::ostream& out, std::ostream& errors);

} // namespace zundrel
