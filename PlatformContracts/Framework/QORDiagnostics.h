// Check reporters, the diagnostic (abnormal-end) log and the platform's error objects.
#pragma once

#include "Framework/QORBaseUnknown.h"

/// Report a failed pointer check, a failed truth check or a plain failure, then return: execution
/// goes on at the caller. Each report is recorded for the session and printed on standard error.
QOR_PLATFORM_API void Check_Pointer_Failed__(const char* expression, const char* source, int line);
QOR_PLATFORM_API void Check_TRUE_Failed__(const char* expression, const char* source, int line,
                                          const char* message = "");
QOR_PLATFORM_API void CheckFailure__(const char* message, const char* source, int line);

/// Writes one line to the platform's diagnostic (abnormal-end) log.
QOR_PLATFORM_API void QORSysLogAbend(const char* line);

/// A platform error, kept with its catalog and key.
class QOR_PLATFORM_API QORError : public virtual QORBaseUnknown {
  QOR_DECLARE_CLASS(QORError)

  QORError(const char* key, const char* catalog, const QORUnicodeString& messageText = QORUnicodeString());

  const char* GetKey() const { return _key.c_str(); }
  const char* GetCatalog() const { return _catalog.c_str(); }
  /// The message: the text given at creation, else the catalog's text for the key.
  QORUnicodeString GetMessageText() const;

  /// Records `error` as the last error (severity 1 information, 2 error, 3 fatal) and answers an
  /// HRESULT standing for it (a failure, distinct for each call). A null error answers E_FAIL. The
  /// 64 most recent errors are kept: older results no longer find their error.
  static HRESULT GetReturn(int severity, QORError* error, void* reserved, const char* source, int line);
  /// The error recorded for `result`, with a new reference, or null.
  static QORError* QORGetLastError(HRESULT result, void* reserved = nullptr);

  /// Where the error was last recorded (GetReturn's source and line) and with which severity;
  /// "", 0 and 0 until it is.
  const char* GetSource() const { return _source.c_str(); }
  int GetLine() const { return _line; }
  int GetSeverity() const { return _severity; }

private:
  std::string _key;
  std::string _catalog;
  QORUnicodeString _messageText;
  std::string _source;
  int _line = 0;
  int _severity = 0;
};

/// An error caused by the user's input.
class QOR_PLATFORM_API QORInputError : public QORError {
  QOR_DECLARE_CLASS(QORInputError)

  QORInputError(const char* key, const char* catalog);
};
