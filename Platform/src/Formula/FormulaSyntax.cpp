// The syntax of formulas: a lexer and a recursive descent parser with the language's precedence,
// from the loosest: or, and, not, comparisons, + -, * /, unary -, ^.
#include "Formula/FormulaSyntax.h"

#include "Knowledge/NumberText.h"
#include "ObjectModel/Utf8.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace qor::formula::syntax {

namespace {

// One row of the function table. The argument bounds are inclusive and are checked in ParseName
// once the call has been read to its closing bracket.
struct FunctionName {
  std::string_view name;
  Function function;
  std::uint32_t fewestArguments;
  std::uint32_t mostArguments;
};

// The largest value of the count's type, so the check against mostArguments can't fail for a row
// that uses it. ParseName also tests for it to word its refusal as "2 or more".
constexpr std::uint32_t kAnyNumber = 0xFFFFFFFF;

// Row order matters: DefinitionOf indexes this table by the numeric value of Function, so the rows
// must follow the order of that enumeration. A row out of place would leave parsing intact, since
// FindFunction goes by name, but would give wrong spellings.
constexpr std::array<FunctionName, 18> kFunctions{{
    {"abs", Function::Abs, 1, 1},
    {"min", Function::Min, 2, kAnyNumber},
    {"max", Function::Max, 2, kAnyNumber},
    {"sqrt", Function::Sqrt, 1, 1},
    {"floor", Function::Floor, 1, 1},
    {"ceil", Function::Ceil, 1, 1},
    {"round", Function::Round, 1, 1},
    {"sin", Function::Sin, 1, 1},
    {"cos", Function::Cos, 1, 1},
    {"tan", Function::Tan, 1, 1},
    {"asin", Function::Asin, 1, 1},
    {"acos", Function::Acos, 1, 1},
    {"atan", Function::Atan, 1, 1},
    {"atan2", Function::Atan2, 2, 2},
    {"exp", Function::Exp, 1, 1},
    {"ln", Function::Ln, 1, 1},
    {"log10", Function::Log10, 1, 1},
    {"if", Function::If, 3, 3},
}};

// Matches exactly, case included: "sin" is found and "Sin" gives nullptr, so "Sin" alone reads as
// a parameter name and "Sin(x)" is refused.
const FunctionName* FindFunction(std::string_view name) {
  for (const FunctionName& function : kFunctions) {
    if (function.name == name) return &function;
  }
  return nullptr;
}

// There is no bounds check: the value must be one that has a row in kFunctions.
const FunctionName& DefinitionOf(Function function) {
  return kFunctions[static_cast<std::size_t>(function)];
}

} // namespace

// The six words come first, then the function names in table order. They are the ones ParseName
// and IsWord compare against, so a new keyword has to be added here too. The views point at string
// literals and stay valid after the vector is gone.
std::vector<std::string_view> Words() {
  std::vector<std::string_view> words{"true", "false", "pi", "and", "or", "not"};
  for (const FunctionName& function : kFunctions)
    words.push_back(function.name);
  return words;
}

namespace {

// Joins the names with single spaces for the refusal of an unknown function, so a row added to
// kFunctions shows up in that message by itself.
std::string FunctionList() {
  std::string list;
  for (const FunctionName& function : kFunctions) {
    if (!list.empty()) list += ' ';
    list += function.name;
  }
  return list;
}

// The words and, or, not, true, false and pi have no kind of their own: they arrive as Name, and
// the parser tells them apart by their spelling.
enum class TokenKind : std::uint8_t {
  End,
  Number,
  String,
  Name,
  Path,
  LeftBracket,
  RightBracket,
  Comma,
  Plus,
  Minus,
  Star,
  Slash,
  Caret,
  Less,
  LessEqual,
  Greater,
  GreaterEqual,
  Equal,
  NotEqual,
};

// The source is a view into the formula text, which must outlive the token. The text is an owned
// copy because reading escapes can make it differ from what was written.
struct Token {
  TokenKind kind = TokenKind::End;
  int column = 0;
  /// The characters of the token as written.
  std::string_view source;
  // For a number with a unit this is the value after conversion by the unit, not the digits as
  // written.
  double number = 0.0;
  // Set when a unit followed the number; null for a plain number and for the other kinds.
  const MagnitudeDefinition* magnitude = nullptr;
  /// Strings and paths, their escapes read.
  std::string text;
};

bool IsAsciiLetter(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
// ASCII digits only. Digits of other scripts can continue a name through u_isalnum but never start
// a number.
bool IsDigit(char32_t c) {
  return c >= '0' && c <= '9';
}
bool IsSpace(char32_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
// ASCII is decided without ICU; u_isalpha is asked from 0x80 up, so letters of other scripts can
// start a name too.
bool StartsName(char32_t c) {
  return IsAsciiLetter(c) || c == '_' || (c >= 0x80 && u_isalpha(static_cast<UChar32>(c)));
}
// The dot is part of a name, so "Plate.Width" is one token. Operators are not: "a-1" gives three
// tokens.
bool ContinuesName(char32_t c) {
  return StartsName(c) || IsDigit(c) || c == '.' || (c >= 0x80 && u_isalnum(static_cast<UChar32>(c)));
}

// Lies above the last Unicode code point, 0x10FFFF, so it can't be mistaken for a decoded
// character.
constexpr char32_t kInvalid = 0xFFFFFFFF;

/// The lexer: the text as tokens, or the first fault.
class Lexer {
public:
  explicit Lexer(std::string_view text) : _text(text) {}

  // On success the list ends with an End token, even for an empty text. The parser relies on that
  // token to stop without testing an index. On a fault the tokens read so far stay in the list and
  // the error is filled.
  bool Run(std::vector<Token>& tokens, FormulaError& error) {
    while (true) {
      SkipSpaces();
      Token token;
      token.column = _column;
      const std::size_t start = _offset;
      if (AtEnd()) {
        token.kind = TokenKind::End;
        tokens.push_back(std::move(token));
        return true;
      }
      if (!Next(token, error)) return false;
      // Names and plain numbers set their own source. For the rest it is cut here, so a quoted
      // token keeps its quotes and a number with a unit includes the unit and the spaces between.
      if (token.source.empty()) token.source = _text.substr(start, _offset - start);
      tokens.push_back(std::move(token));
    }
  }

private:
  bool AtEnd() const { return _offset >= _text.size(); }

  /// The character at the current offset and its size in bytes; kInvalid for a byte that starts
  /// no well-formed UTF-8 sequence.
  char32_t Peek(std::size_t* size = nullptr, std::size_t offset = std::string::npos) const {
    if (offset == std::string::npos) offset = _offset;
    // Past the end the result is 0 with size 0, which lets callers look one character ahead
    // without a test of their own.
    if (offset >= _text.size()) {
      if (size) *size = 0;
      return 0;
    }
    const auto lead = static_cast<unsigned char>(_text[offset]);
    if (lead < 0x80) {
      if (size) *size = 1;
      return lead;
    }
    const std::size_t bytes = utf8::CharacterSize(_text, offset);
    if (size) *size = bytes;
    if (bytes == 1) return kInvalid;
    // The mask drops the length bits of the lead byte, and each following byte adds six bits. For
    // the two bytes C3 A9: C3 & 1F is 3, and 3 << 6 | 29 (hex) is E9, the letter é.
    char32_t c = lead & (0xFF >> (bytes + 1));
    for (std::size_t i = 1; i < bytes; ++i)
      c = (c << 6) | (static_cast<unsigned char>(_text[offset + i]) & 0x3F);
    return c;
  }

  // The offset moves by bytes and the column by one character, which keeps reported columns right
  // after non-ASCII text. Call it before the end only: there the offset would stay while the
  // column still grew.
  void Advance() {
    std::size_t size = 0;
    Peek(&size);
    _offset += size;
    ++_column;
  }

  void SkipSpaces() {
    while (!AtEnd() && IsSpace(Peek()))
      Advance();
  }

  // Returns false so that a caller can report and leave in one statement.
  static bool Fail(FormulaError& error, int column, std::string what) {
    error = {kSyntax, column, std::move(what)};
    return false;
  }

  // Expects spaces to be skipped and at least one character to be left. Numbers, names and quoted
  // texts are told by their first character; what remains is an operator, a bracket, a comma or a
  // fault.
  bool Next(Token& token, FormulaError& error) {
    const char32_t c = Peek();
    if (c == kInvalid) return Fail(error, _column, "the formula is not valid UTF-8 text here");
    // A dot starts a number only when a digit follows: ".5" is a number, while a lone "." ends
    // below as an unexpected character. A sign is never part of the number, so "-2" is two tokens.
    if (IsDigit(c) || (c == '.' && IsDigit(Peek(nullptr, _offset + 1)))) return ReadNumber(token, error);
    if (StartsName(c)) {
      const std::size_t start = _offset;
      while (!AtEnd() && ContinuesName(Peek()))
        Advance();
      token.kind = TokenKind::Name;
      token.source = _text.substr(start, _offset - start);
      return true;
    }
    if (c == '"') return ReadQuoted(token, TokenKind::String, '"', error);
    if (c == '`') return ReadQuoted(token, TokenKind::Path, '`', error);
    // Kept before Advance so that a refusal points at the character itself and not at the one
    // after it.
    const int column = _column;
    const std::size_t start = _offset;
    Advance();
    const char32_t after = Peek();
    auto two = [&](TokenKind kind) {
      Advance();
      token.kind = kind;
      return true;
    };
    switch (c) {
    case '(':
      token.kind = TokenKind::LeftBracket;
      return true;
    case ')':
      token.kind = TokenKind::RightBracket;
      return true;
    case ',':
      token.kind = TokenKind::Comma;
      return true;
    case '+':
      token.kind = TokenKind::Plus;
      return true;
    case '-':
      token.kind = TokenKind::Minus;
      return true;
    case '*':
      token.kind = TokenKind::Star;
      return true;
    case '/':
      token.kind = TokenKind::Slash;
      return true;
    case '^':
      token.kind = TokenKind::Caret;
      return true;
    case '<':
      if (after == '=') return two(TokenKind::LessEqual);
      token.kind = TokenKind::Less;
      return true;
    case '>':
      if (after == '=') return two(TokenKind::GreaterEqual);
      token.kind = TokenKind::Greater;
      return true;
    case '=':
      if (after == '=') return two(TokenKind::Equal);
      // Single '=', '!', '&' and '|' are refused with the spelling the language uses, instead of
      // the general message for an unexpected character.
      return Fail(error, column, "'=' is no operator: compare with '=='");
    case '!':
      if (after == '=') return two(TokenKind::NotEqual);
      return Fail(error, column, "'!' is no operator: negate with 'not', compare with '!='");
    case '&':
      return Fail(error, column, "'&' is no operator: write 'and'");
    case '|':
      return Fail(error, column, "'|' is no operator: write 'or'");
    default:
      break;
    }
    return Fail(error, column, "unexpected character '" + std::string(_text.substr(start, _offset - start)) + "'");
  }

  /// A C number, then, after optional spaces, the longest unit symbol of the table that ends
  /// where a name could not go on ("2 mm", "2.5kg/m3"; "2 mmx" has no unit).
  bool ReadNumber(Token& token, FormulaError& error) {
    const std::size_t start = _offset;
    const int column = _column;
    while (!AtEnd() && IsDigit(Peek()))
      Advance();
    if (!AtEnd() && Peek() == '.') {
      Advance();
      while (!AtEnd() && IsDigit(Peek()))
        Advance();
    }
    if (!AtEnd() && (Peek() == 'e' || Peek() == 'E')) {
      // The exponent is looked at before anything is consumed. In "5e+2" a digit follows the sign,
      // so all of it is number; in "5em" none follows, so the number is 5 and "em" is left to be
      // tried as a unit or read as a name.
      std::size_t exponent = _offset + 1;
      if (exponent < _text.size() && (_text[exponent] == '+' || _text[exponent] == '-')) ++exponent;
      if (exponent < _text.size() && IsDigit(static_cast<unsigned char>(_text[exponent]))) {
        while (_offset < exponent)
          Advance();
        while (!AtEnd() && IsDigit(Peek()))
          Advance();
      }
    }
    const std::string_view digits = _text.substr(start, _offset - start);
    std::optional<double> number = ParseCNumber(digits);
    if (!number) return Fail(error, column, "the number " + std::string(digits) + " is out of range");
    token.kind = TokenKind::Number;
    token.number = *number;

    // The position is remembered because the spaces are skipped only on trial: without a unit they
    // don't belong to the number.
    const std::size_t beforeUnit = _offset;
    const int columnBeforeUnit = _column;
    SkipSpaces();
    const UnitDefinition* unit = nullptr;
    const MagnitudeDefinition* magnitude = nullptr;
    std::size_t length = std::min<std::size_t>(kLongestSymbol, _text.size() - _offset);
    // Tries the longest candidate first, so "kg/m3" is taken whole rather than by a shorter symbol
    // at its start. In "2 mmx" the candidate "mm" is passed over because the x after it would
    // continue a name.
    for (; length > 0 && !unit; --length) {
      const std::size_t end = _offset + length;
      if (end < _text.size() && ContinuesName(Peek(nullptr, end))) continue;
      unit = FindAnyUnit(_text.substr(_offset, length), &magnitude);
    }
    // Going back leaves the following word to the next token. For "2 mmx" the parser then meets a
    // number followed by a name, which FoundHere reports as no unit symbol.
    if (!unit) {
      _offset = beforeUnit;
      _column = columnBeforeUnit;
      token.source = digits;
      return true;
    }
    for (std::size_t i = 0; i < unit->symbol.size(); ++i)
      Advance();
    token.number = unit->ToMKS(*number);
    token.magnitude = magnitude;
    // The conversion can carry a number that was finite as written beyond the range of a double,
    // so the range is tested again.
    if (!std::isfinite(token.number)) {
      return Fail(error, column,
                  "the number " + std::string(_text.substr(start, _offset - start)) + " is out of range");
    }
    return true;
  }

  // The text is built without quotes and escapes while the source stays as written: "a\"b" has six
  // characters in its source and three in its text. A missing closing quote is reported at the
  // opening one, where the reader has to look.
  bool ReadQuoted(Token& token, TokenKind kind, char quote, FormulaError& error) {
    const int column = _column;
    Advance();
    while (true) {
      if (AtEnd()) {
        return Fail(error, column,
                    kind == TokenKind::String ? "the string has no closing '\"'" : "the path has no closing '`'");
      }
      const char32_t c = Peek();
      if (c == kInvalid) return Fail(error, _column, "the formula is not valid UTF-8 text here");
      if (c == static_cast<char32_t>(quote)) {
        Advance();
        break;
      }
      if (c == '\\') {
        const int escapeColumn = _column;
        Advance();
        // A backslash as the last character gives 0 here and so the message about backslashes, not
        // the one about a missing quote.
        const char32_t escaped = AtEnd() ? 0 : Peek();
        // Only the token's own quote and the backslash can be escaped. A backquote inside a string
        // is written plainly, and a backslash before it is refused.
        if (escaped != static_cast<char32_t>(quote) && escaped != '\\') {
          return Fail(error, escapeColumn,
                      std::string("a backslash is written \\\\, and a ") + quote + " inside is written \\" + quote);
        }
        token.text += static_cast<char>(escaped);
        Advance();
        continue;
      }
      // Copies the whole UTF-8 sequence, since a character may take several bytes.
      std::size_t size = 0;
      Peek(&size);
      token.text += _text.substr(_offset, size);
      Advance();
    }
    token.kind = kind;
    return true;
  }

  /// The longest symbol of the unit table ("g/cm3").
  static constexpr std::size_t kLongestSymbol = 8;

  // The offset counts bytes from 0 and the column counts characters from 1. They advance together,
  // so code that resets one must reset the other.
  std::string_view _text;
  std::size_t _offset = 0;
  int _column = 1;
};

// Appended rather than joined with "'" + text: GCC 12 at -O3 warns falsely (-Wrestrict) on a
// literal joined to a temporary string.
std::string Quoted(std::string_view source) {
  std::string quoted(1, '\'');
  quoted += source;
  quoted += '\'';
  return quoted;
}

// The End token has an empty source and would show as a pair of empty quotes, so it is named in
// words.
std::string Found(const Token& token) {
  if (token.kind == TokenKind::End) return "the end of the formula";
  return Quoted(token.source);
}

// Call it only for kinds IsComparison accepts: any other kind falls to the default and comes out
// as NotEqual. A new comparison has to be added to both functions.
BinaryOperator ComparisonOf(TokenKind kind) {
  switch (kind) {
  case TokenKind::Less:
    return BinaryOperator::Less;
  case TokenKind::LessEqual:
    return BinaryOperator::LessEqual;
  case TokenKind::Greater:
    return BinaryOperator::Greater;
  case TokenKind::GreaterEqual:
    return BinaryOperator::GreaterEqual;
  case TokenKind::Equal:
    return BinaryOperator::Equal;
  default:
    return BinaryOperator::NotEqual;
  }
}

bool IsComparison(TokenKind kind) {
  return kind == TokenKind::Less || kind == TokenKind::LessEqual || kind == TokenKind::Greater ||
         kind == TokenKind::GreaterEqual || kind == TokenKind::Equal || kind == TokenKind::NotEqual;
}

/// Thrown inside the parser only, caught by Parse: the first fault ends the reading.
struct Refusal {
  FormulaError error;
};

// Each precedence level is a method that reads its operands through the next tighter one. The
// methods return indices into the tree's node list, where children are stored before their
// parents. A parser serves one Run, which moves its tree out.
class Parser {
public:
  Parser(std::vector<Token> tokens, int maxNesting) : _tokens(std::move(tokens)), _maxNesting(maxNesting) {}

  SyntaxTree Run() {
    _tree.root = ParseOr();
    const Token& rest = Current();
    // ParseOr stops at the first token it can't use. Whatever is left, as in "a)" or "a b", is
    // refused rather than dropped.
    if (rest.kind == TokenKind::RightBracket) Refuse(rest.column, "a ')' without its '('");
    if (rest.kind != TokenKind::End) Refuse(rest.column, "expected an operator, found " + FoundHere());
    return std::move(_tree);
  }

private:
  /// Counts one level of nesting for as long as it lives.
  class Nesting {
  public:
    Nesting(Parser& parser, int column) : _parser(parser) {
      // Bounds the recursion of the parser itself, so that a long run of brackets or minus signs
      // is refused before it can exhaust the stack. If this throws, the destructor doesn't run and
      // the count stays raised, but the refusal ends the parse anyway.
      if (++_parser._nesting > _parser._maxNesting) {
        _parser.Refuse(column, "the formula nests deeper than " + std::to_string(_parser._maxNesting) + " levels");
      }
    }
    ~Nesting() { --_parser._nesting; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

  private:
    Parser& _parser;
  };

  [[noreturn]] void Refuse(int column, std::string what) { throw Refusal{{kSyntax, column, std::move(what)}}; }

  // Needs no bounds check: Take is called only after a look at the token's kind, and no caller
  // takes End, so the position can't pass it.
  const Token& Current() const { return _tokens[_position]; }
  const Token& Previous() const { return _tokens[_position > 0 ? _position - 1 : 0]; }
  const Token& Take() { return _tokens[_position++]; }
  /// The current token, as a message names it where an operator was expected: a name right after
  /// a number was meant as its unit.
  std::string FoundHere() const {
    const Token& token = Current();
    if (Previous().kind == TokenKind::Number && token.kind == TokenKind::Name) {
      return Found(token) + ", which is no unit symbol";
    }
    return Found(token);
  }
  // Compares the whole token, so "order" is not taken for "or". A parameter named like a keyword
  // can still be written in backquotes, since that gives a Path token.
  bool IsWord(std::string_view word) const { return Current().kind == TokenKind::Name && Current().source == word; }

  // The children must be finished nodes: their own lists are then already in _tree.children, and
  // this node's list follows as one unbroken range from first.
  std::uint32_t Add(Node node, std::initializer_list<std::uint32_t> children) {
    node.first = static_cast<std::uint32_t>(_tree.children.size());
    node.count = static_cast<std::uint32_t>(children.size());
    int depth = 0;
    for (std::uint32_t child : children) {
      _tree.children.push_back(child);
      depth = std::max(depth, _tree.nodes[child].depth);
    }
    node.depth = depth + 1;
    // Long chains deepen the tree without any recursion in the parser, so the depth is limited
    // apart from Nesting. A leaf has depth 1 and each further term adds one: with a limit of 3,
    // "1+1+1" passes and "1+1+1+1" is refused at its third plus.
    if (node.depth > _maxNesting) {
      Refuse(node.operatorColumn, "the formula nests deeper than " + std::to_string(_maxNesting) + " levels");
    }
    _tree.nodes.push_back(node);
    return static_cast<std::uint32_t>(_tree.nodes.size() - 1);
  }

  std::uint32_t Binary(BinaryOperator op, int operatorColumn, std::uint32_t left, std::uint32_t right) {
    Node node;
    node.kind = NodeKind::Binary;
    node.op = op;
    // The node starts where its left operand starts, and the operator's place is kept beside it.
    // For "(a + b) * c" the product has column 1 and operator column 9.
    node.column = _tree.nodes[left].column;
    node.operatorColumn = operatorColumn;
    return Add(node, {left, right});
  }

  // The entry for a whole expression, also inside brackets and for each argument of a call.
  // Counting the level here covers those cases, so ParseAnd needs no count of its own.
  std::uint32_t ParseOr() {
    Nesting nesting(*this, Current().column);
    std::uint32_t left = ParseAnd();
    while (IsWord("or")) {
      const int column = Take().column;
      left = Binary(BinaryOperator::Or, column, left, ParseAnd());
    }
    return left;
  }

  std::uint32_t ParseAnd() {
    std::uint32_t left = ParseNot();
    while (IsWord("and")) {
      const int column = Take().column;
      left = Binary(BinaryOperator::And, column, left, ParseNot());
    }
    return left;
  }

  // "not" stands above the comparisons, so "not a == b" negates the result of the comparison. It
  // calls itself for "not not a", and each one counts as a level.
  std::uint32_t ParseNot() {
    if (!IsWord("not")) return ParseComparison();
    Nesting nesting(*this, Current().column);
    Node node;
    node.kind = NodeKind::Not;
    node.column = node.operatorColumn = Take().column;
    return Add(node, {ParseNot()});
  }

  // Comparisons chain to the left like the other operators: "a < b < c" becomes (a < b) < c.
  std::uint32_t ParseComparison() {
    std::uint32_t left = ParseAdditive();
    while (IsComparison(Current().kind)) {
      const Token& op = Take();
      left = Binary(ComparisonOf(op.kind), op.column, left, ParseAdditive());
    }
    return left;
  }

  // The loop groups to the left: 10 - 4 - 3 is (10 - 4) - 3, which is 3 and not 9.
  std::uint32_t ParseAdditive() {
    std::uint32_t left = ParseMultiplicative();
    while (Current().kind == TokenKind::Plus || Current().kind == TokenKind::Minus) {
      const Token& op = Take();
      const BinaryOperator which = op.kind == TokenKind::Plus ? BinaryOperator::Add : BinaryOperator::Subtract;
      left = Binary(which, op.column, left, ParseMultiplicative());
    }
    return left;
  }

  // Multiplication and division share one level and group to the left, so 8 / 2 * 4 is 16.
  std::uint32_t ParseMultiplicative() {
    std::uint32_t left = ParseUnary();
    while (Current().kind == TokenKind::Star || Current().kind == TokenKind::Slash) {
      const Token& op = Take();
      const BinaryOperator which = op.kind == TokenKind::Star ? BinaryOperator::Multiply : BinaryOperator::Divide;
      left = Binary(which, op.column, left, ParseUnary());
    }
    return left;
  }

  std::uint32_t ParseUnary() {
    if (Current().kind != TokenKind::Minus) return ParsePower();
    Nesting nesting(*this, Current().column);
    Node node;
    node.kind = NodeKind::Negate;
    node.column = node.operatorColumn = Take().column;
    return Add(node, {ParseUnary()});
  }

  /// `^` binds tighter than unary minus (-2^2 is -4) and takes a signed exponent (2^-1), to its
  /// right first (2^3^2 is 2^9).
  std::uint32_t ParsePower() {
    const std::uint32_t base = ParsePrimary();
    if (Current().kind != TokenKind::Caret) return base;
    const Token& caret = Take();
    const Node& baseNode = _tree.nodes[base];
    if (baseNode.kind == NodeKind::Number && baseNode.magnitude) {
      Refuse(caret.column, "a number with a unit takes no power here: write 3 m2 for three square metres, or "
                           "(3 m)^2 for the square of three metres");
    }
    Nesting nesting(*this, caret.column);
    // The exponent is read by ParseUnary, which accepts a minus and comes back to ParsePower for a
    // further '^'. That gives both the signed exponent and the grouping to the right.
    return Binary(BinaryOperator::Power, caret.column, base, ParseUnary());
  }

  std::uint32_t ParsePrimary() {
    const Token& token = Current();
    Node node;
    node.column = node.operatorColumn = token.column;
    switch (token.kind) {
    case TokenKind::Number:
      Take();
      node.kind = NodeKind::Number;
      node.number = token.number;
      node.magnitude = token.magnitude;
      return Add(node, {});
    case TokenKind::String:
      Take();
      node.kind = NodeKind::Text;
      node.text = AddText(token.text);
      return Add(node, {});
    case TokenKind::Path:
      Take();
      if (token.text.empty()) Refuse(token.column, "an empty path: write the parameter's path between the backquotes");
      node.kind = NodeKind::Path;
      node.text = AddText(token.text);
      return Add(node, {});
    case TokenKind::LeftBracket: {
      Take();
      // No separate Nesting is needed for the bracket, because ParseOr counts the level.
      const std::uint32_t inner = ParseOr();
      ExpectClosing(token.column);
      // The bracket belongs to the expression: its columns start at the bracket.
      _tree.nodes[inner].column = token.column;
      return inner;
    }
    case TokenKind::Name:
      return ParseName();
    default:
      break;
    }
    Refuse(token.column, "expected a value, found " + Found(token));
  }

  // Points at the token found in place of the bracket and names the column of the opening one, so
  // both ends of the mismatch are in the message.
  void ExpectClosing(int openColumn) {
    const Token& token = Current();
    if (token.kind == TokenKind::RightBracket) {
      Take();
      return;
    }
    Refuse(token.column,
           "expected ')' to close the '(' of column " + std::to_string(openColumn) + ", found " + FoundHere());
  }

  // Sorts a word by its spelling and by whether '(' is the next token. Spaces before the bracket
  // don't matter, as the lexer has dropped them: "sin (x)" is a call.
  std::uint32_t ParseName() {
    const Token& token = Take();
    Node node;
    node.column = node.operatorColumn = token.column;
    const std::string_view name = token.source;
    if (name == "true" || name == "false") {
      node.kind = NodeKind::Boolean;
      node.boolean = name == "true";
      return Add(node, {});
    }
    if (name == "pi") {
      node.kind = NodeKind::Number;
      node.number = std::numbers::pi;
      return Add(node, {});
    }
    // Reached when such a word stands where an operand is due, as in "a == not b": the right side
    // of a comparison is read below the level of "not", so it needs brackets.
    if (name == "and" || name == "or" || name == "not") {
      Refuse(token.column, "expected a value, found " + Found(token));
    }
    const FunctionName* function = FindFunction(name);
    const bool called = Current().kind == TokenKind::LeftBracket;
    if (function && !called) {
      Refuse(token.column, Quoted(name) + " is a function: write " + std::string(name) +
                               "(...); a parameter of that name is written by its path in backquotes");
    }
    if (!function && called) {
      Refuse(token.column, Quoted(name) + " is no function; the functions are " + FunctionList());
    }
    if (!function) {
      node.kind = NodeKind::Name;
      node.text = AddText(std::string(name));
      return Add(node, {});
    }
    const int open = Take().column;
    // A call counts one level and each argument another through ParseOr. "sin(x)" thus reaches 3:
    // the formula, the call and the argument.
    Nesting nesting(*this, open);
    // Collected apart because arguments add child lists of their own while they are read. For
    // "max(a, b+c)" the sum first stores its children 1 and 2; the call then stores 0 and 3 behind
    // them as its own range.
    std::vector<std::uint32_t> arguments;
    // An empty list is let through here and refused by the count below: "min()" gives "min takes 2
    // or more arguments, not 0".
    if (Current().kind != TokenKind::RightBracket) {
      arguments.push_back(ParseOr());
      while (Current().kind == TokenKind::Comma) {
        Take();
        arguments.push_back(ParseOr());
      }
    }
    ExpectClosing(open);
    const auto count = static_cast<std::uint32_t>(arguments.size());
    if (count < function->fewestArguments || count > function->mostArguments) {
      std::string takes = function->mostArguments == kAnyNumber ? std::to_string(function->fewestArguments) + " or more"
                                                                : std::to_string(function->fewestArguments);
      const bool one = function->mostArguments == 1;
      Refuse(token.column, std::string(name) + " takes " + takes + (one ? " argument" : " arguments") + ", not " +
                               std::to_string(count));
    }
    node.kind = NodeKind::Call;
    node.function = function->function;
    node.first = static_cast<std::uint32_t>(_tree.children.size());
    node.count = count;
    // The same depth rule as in Add, which can't be used here because it takes a list whose length
    // is fixed in the source.
    int depth = 0;
    for (std::uint32_t argument : arguments) {
      _tree.children.push_back(argument);
      depth = std::max(depth, _tree.nodes[argument].depth);
    }
    node.depth = depth + 1;
    if (node.depth > _maxNesting) {
      Refuse(token.column, "the formula nests deeper than " + std::to_string(_maxNesting) + " levels");
    }
    _tree.nodes.push_back(node);
    return static_cast<std::uint32_t>(_tree.nodes.size() - 1);
  }

  // Returns the index the node keeps. The tree owns the text, so it doesn't depend on the
  // formula's characters; equal texts are stored once for each use.
  std::uint32_t AddText(std::string text) {
    _tree.texts.push_back(std::move(text));
    return static_cast<std::uint32_t>(_tree.texts.size() - 1);
  }

  // Not changed after construction, so references to tokens stay valid throughout the parse. The
  // tree's nodes are different: adding one can move them all, so hold indices and not references
  // across a call that parses.
  std::vector<Token> _tokens;
  std::size_t _position = 0;
  // One limit for two measures: the levels open in the parser, counted in _nesting, and the depth
  // of the finished nodes.
  int _maxNesting;
  int _nesting = 0;
  SyntaxTree _tree;
};

} // namespace

std::string_view Spelling(BinaryOperator op) {
  switch (op) {
  case BinaryOperator::Or:
    return "or";
  case BinaryOperator::And:
    return "and";
  case BinaryOperator::Less:
    return "<";
  case BinaryOperator::LessEqual:
    return "<=";
  case BinaryOperator::Greater:
    return ">";
  case BinaryOperator::GreaterEqual:
    return ">=";
  case BinaryOperator::Equal:
    return "==";
  case BinaryOperator::NotEqual:
    return "!=";
  case BinaryOperator::Add:
    return "+";
  case BinaryOperator::Subtract:
    return "-";
  case BinaryOperator::Multiply:
    return "*";
  case BinaryOperator::Divide:
    return "/";
  case BinaryOperator::Power:
    return "^";
  }
  // Reached only by a value that is none of the operators above.
  return "?";
}

std::string_view Spelling(Function function) {
  return DefinitionOf(function).name;
}

// Runs the lexer over the whole text before parsing, so a bad character late in the formula is
// reported ahead of an earlier mistake in grammar. On a fault the error is filled and the tree is
// not assigned. Refusals from the parser are caught here and do not reach the caller as
// exceptions.
ParseResult Parse(std::string_view text, int maxNesting) {
  ParseResult result;
  std::vector<Token> tokens;
  if (!Lexer(text).Run(tokens, result.error)) return result;
  // The front exists because a successful Run adds at least End. A text of nothing but spaces also
  // ends here, and the column is 1 whatever its length.
  if (tokens.front().kind == TokenKind::End) {
    result.error = {kSyntax, 1, "the formula is empty"};
    return result;
  }
  try {
    result.tree = Parser(std::move(tokens), maxNesting).Run();
  } catch (const Refusal& refusal) {
    result.error = refusal.error;
  }
  return result;
}

} // namespace qor::formula::syntax
