// Reads and checks a model file in one pass: the model file's own JSON reader hands over its
// events one by one and the product is built from them as they come, without a document tree in
// between, so that a product of a million parameters loads in about the time the fastest parsers
// take to build their tree, and in a fraction of that tree's memory. Text that reader leaves alone
// (a fault, mostly) is read again by the JSON library's parser, whose messages are the ones given.
#include "ModelFile/ModelFileReader.h"

#include "ModelFile/JsonScanner.h"
#include "ModelFile/ModelBuilder.h"
#include "ModelFile/ReadRefusal.h"
#include "ModelFile/TextSource.h"
#include "Platform/WorkProgress.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace qor {

namespace modelfile {
namespace {

using nlohmann::json;

// ---------------------------------------------------------------------------------------------
// The parser

/// Hands nlohmann::json's SAX events to the builder as the parser reads them. Every refusal of the
/// builder throws through the parser, which keeps nothing.
class ParserEvents {
public:
  ParserEvents(ModelBuilder& builder, TextSource& source) : _builder(builder), _source(source) {}

  bool null() { return Value({Scalar::Kind::Null}); }
  bool boolean(bool value) { return Value({Scalar::Kind::Boolean, value}); }
  bool number_integer(json::number_integer_t value) {
    return Value({Scalar::Kind::Integer, false, static_cast<double>(value)});
  }
  bool number_unsigned(json::number_unsigned_t value) {
    return Value({Scalar::Kind::Integer, false, static_cast<double>(value)});
  }
  bool number_float(json::number_float_t value, const std::string&) {
    return Value({Scalar::Kind::Float, false, value});
  }
  bool string(std::string& value) { return Value({Scalar::Kind::String, false, 0.0, value}); }
  bool binary(json::binary_t&) { return true; }
  bool key(std::string& name) {
    _builder.Key(name);
    return true;
  }
  // The bracket the lexer has just read is the byte before its cursor.
  bool start_object(std::size_t) {
    _builder.Begin(false, _source.Offset() - 1);
    return true;
  }
  bool start_array(std::size_t) {
    _builder.Begin(true, _source.Offset() - 1);
    return true;
  }
  bool end_object() {
    _builder.End();
    return true;
  }
  bool end_array() {
    _builder.End();
    return true;
  }
  template <class Exception> bool parse_error(std::size_t position, const std::string&, const Exception& failure) {
    // The position the parser reports is the one after the fault (1 past it at the end of the text).
    syntaxPosition = position > 0 ? position - 1 : 0;
    syntaxMessage = failure.what();
    return false;
  }

  std::size_t syntaxPosition = 0;
  std::string syntaxMessage;

private:
  bool Value(const Scalar& value) {
    _builder.Value(value);
    return true;
  }

  ModelBuilder& _builder;
  TextSource& _source;
};

/// Whether the library's parser is to read the text again after the model file's reader left it:
/// not when the source stopped for a reason of its own, which is then the refusal whoever reads.
bool ReadAgain(const TextSource& source) {
  const TextSource::Stop stop = source.Stopped();
  return stop == TextSource::Stop::None || stop == TextSource::Stop::NulByte;
}

/// Reads the whole source into a builder that `make` gives; what `finish` makes of that builder
/// then, or nothing (null) with `error` set.
template <class Make, class Finish>
auto Read(TextSource& source, Make make, const std::string& origin, std::string& error, Finish finish)
    -> decltype(finish(std::declval<ModelBuilder&>())) {
  auto placed = [&](std::size_t offset, const std::string& what) {
    return origin + ":" + source.LineAndColumn(offset) + ": " + what;
  };
  try {
    std::unique_ptr<ModelBuilder> builder = make();
    bool parsed = JsonScanner<ModelBuilder>(source, *builder).Scan();
    std::size_t syntaxPosition = 0;
    std::string syntaxMessage;
    if (!parsed && ReadAgain(source)) {
      // Nothing is kept of the first reading: the library's builds the product afresh.
      builder = make();
      source.Rewind();
      ParserEvents events(*builder, source);
      nlohmann::detail::parser<json, SourceInput> parser(SourceInput(source), nullptr, false, false);
      parsed = parser.sax_parse(&events, true);
      syntaxPosition = events.syntaxPosition;
      syntaxMessage = std::move(events.syntaxMessage);
    }
    // Where the source stopped early, the parser saw the end of the text: that is the fault, unless
    // the parser found another one before it.
    switch (source.Stopped()) {
    case TextSource::Stop::Cancelled:
      error = origin + ": loading cancelled";
      return {};
    case TextSource::Stop::NulByte:
      if (!parsed && syntaxPosition < source.StopOffset()) break;
      error = placed(source.StopOffset(),
                     "not valid JSON (a NUL byte at offset " + std::to_string(source.StopOffset()) + ")");
      return {};
    case TextSource::Stop::TooLarge:
      error = origin + ": too large to load (a model file may hold at most " + std::to_string(source.MaxBytes()) +
              " bytes)";
      return {};
    case TextSource::Stop::ReadFailure:
      error = origin + ": cannot read (" + std::strerror(source.ReadError()) + ")";
      return {};
    case TextSource::Stop::None:
      break;
    }
    if (!parsed) {
      error = placed(syntaxPosition, "not valid JSON (" + SyntaxReason(syntaxMessage) + ")");
      return {};
    }
    auto read = finish(*builder);
    // A load cancelled after its last piece is cancelled all the same.
    if (WorkProgress* progress = source.Progress(); progress && !progress->Advance(1.0)) {
      error = origin + ": loading cancelled";
      return {};
    }
    return read;
  } catch (const ModelFileError& failure) {
    error = origin + ": " + (failure.pointer.empty() ? std::string("/") : Abridged(failure.pointer, 200)) + ": " +
            failure.what;
  } catch (const TextError& failure) {
    error = placed(failure.offset, failure.what);
  } catch (const std::bad_alloc&) {
    error = "not enough memory to load " + origin;
  }
  return {};
}

/// What the file at `status` is, for a refusal: "a FIFO", "a character device"...
const char* KindOfFile(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

std::string Refusal(const std::string& origin, mode_t mode) {
  if (S_ISDIR(mode)) return origin + ": cannot read (a folder, not a model file)";
  return origin + ": cannot read (" + KindOfFile(mode) + ", not a regular file)";
}

std::unique_ptr<ProductData> ReadProduct(TextSource& source, const std::string& origin, std::string& error) {
  return Read(
      source, [] { return std::make_unique<ModelBuilder>(); }, origin, error,
      [](ModelBuilder& builder) { return builder.Finish(); });
}

} // namespace
} // namespace modelfile

using modelfile::ReadProduct;

std::unique_ptr<ProductData> ReadModelText(std::string_view text, const std::string& origin, std::string& error,
                                           WorkProgress* progress) {
  modelfile::MemorySource source(text);
  source.Follow(progress);
  return ReadProduct(source, origin, error);
}

std::unique_ptr<ProductData> ReadModelFile(const std::filesystem::path& file, std::uint64_t maxBytes,
                                           std::string& error, WorkProgress* progress) {
  const std::string& name = file.native();
  const std::string origin = name;
  if (name.find('\0') != std::string::npos) {
    // The system would read the name only up to that byte: another file.
    std::string shown;
    for (char c : name)
      shown += c == '\0' ? std::string("\\0") : std::string(1, c);
    error = shown + ": cannot read (the file name holds a NUL byte)";
    return nullptr;
  }
  // Judged before opening, so that opening a FIFO never blocks and a device is never touched,
  // and again on what was opened, in case the file changed in between.
  struct stat status {};
  if (::stat(name.c_str(), &status) != 0) {
    error = origin + ": cannot read (" + std::strerror(errno) + ")";
    return nullptr;
  }
  if (!S_ISREG(status.st_mode)) {
    error = modelfile::Refusal(origin, status.st_mode);
    return nullptr;
  }
  const int descriptor = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (descriptor < 0) {
    error = origin + ": cannot read (" + std::strerror(errno) + ")";
    return nullptr;
  }
  modelfile::FileSource source(descriptor, maxBytes);
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    error = modelfile::Refusal(origin, status.st_mode);
    return nullptr;
  }
  if (maxBytes != 0 && static_cast<std::uint64_t>(status.st_size) > maxBytes) {
    error = origin + ": too large to load (" + std::to_string(status.st_size) +
            " bytes; a model file may hold at most " + std::to_string(maxBytes) + " bytes)";
    return nullptr;
  }
  source.ExpectBytes(static_cast<std::uint64_t>(status.st_size));
  source.Follow(progress);
  return ReadProduct(source, origin, error);
}

std::optional<ParameterState> ReadParameterEntry(std::string_view text, const ProductData& product,
                                                 const std::string& origin, std::string& error) {
  modelfile::MemorySource source(text);
  return modelfile::Read(
      source, [&] { return std::make_unique<modelfile::ModelBuilder>(product); }, origin, error,
      [](modelfile::ModelBuilder& builder) { return std::optional<ParameterState>(builder.FinishEntry()); });
}

std::vector<std::string_view> ModelFieldNames(ModelFields container) {
  using modelfile::Container;
  const Container known = container == ModelFields::Entry    ? Container::Entry
                          : container == ModelFields::Object ? Container::Object
                                                             : Container::Settings;
  std::vector<std::string_view> names;
  for (const modelfile::FieldDefinition& definition : modelfile::kFields) {
    if (definition.containers & modelfile::Bit(known)) names.push_back(definition.key);
  }
  return names;
}

} // namespace qor
