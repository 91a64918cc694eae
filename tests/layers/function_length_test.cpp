// No function of the program (tests aside) runs over 80 lines, so that each
// reads on one screen. A function is measured from the line of its body's
// opening brace to its closing one: however clang-format wraps a signature,
// the count stays the same.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kMostLines = 80;

bool IsTest(const std::string& name) {
  return name.ends_with("_test.cpp") || name.ends_with("_test.h") ||
         name.ends_with("_test_helpers.h");
}

// Where a raw string literal opening at `at` (its R) ends, one past its
// closing quote.
size_t RawStringEnd(const std::string& text, size_t at) {
  const size_t open = text.find('(', at);
  if (open == std::string::npos) return text.size();
  const std::string close = ")" + text.substr(at + 2, open - at - 2) + "\"";
  const size_t end = text.find(close, open);
  return end == std::string::npos ? text.size() : end + close.size();
}

// `text` with comments, string and character literals and preprocessor
// lines blanked, its line breaks kept, so that no brace in them counts.
std::string CodeOnly(const std::string& text) {
  std::string code = text;
  const auto blank = [&code](size_t from, size_t to) {
    for (size_t i = from; i < to && i < code.size(); ++i)
      if (code[i] != '\n') code[i] = ' ';
  };
  bool lineStart = true;
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    size_t end = i + 1;
    if (lineStart && c == '#') {
      while (end < text.size() && (text[end] != '\n' || text[end - 1] == '\\'))
        ++end;
    } else if (text.compare(i, 2, "//") == 0) {
      end = std::min(text.find('\n', i), text.size());
    } else if (text.compare(i, 2, "/*") == 0) {
      const size_t close = text.find("*/", i + 2);
      end = close == std::string::npos ? text.size() : close + 2;
    } else if (text.compare(i, 2, "R\"") == 0 &&
               (i == 0 ||
                !std::isalnum(static_cast<unsigned char>(text[i - 1])))) {
      end = RawStringEnd(text, i);
    } else if (c == '"' || (c == '\'' &&
                            (i == 0 || !std::isdigit(static_cast<unsigned char>(
                                           text[i - 1]))))) {
      while (end < text.size() && text[end] != c && text[end] != '\n')
        end += text[end] == '\\' ? 2 : 1;
      ++end;
    } else {
      if (c == '\n') lineStart = true;
      if (!std::isspace(static_cast<unsigned char>(c))) lineStart = false;
      ++i;
      continue;
    }
    blank(i, end);
    i = end;
  }
  return code;
}

// What a brace opens.
enum class Opens { kNamespace, kClass, kFunction, kOther };

// The text of a declaration up to its brace, `template <...>` and operator
// names made plain so that neither their brackets nor their signs mislead.
std::string PlainHead(std::string head) {
  static const std::regex kOperator(R"(operator\s*(\(\)|\[\]|[^\s\w(]+))");
  head = std::regex_replace(head, kOperator, "operator");
  static const std::regex kTemplate(R"(^\s*template\s*<)");
  std::smatch match;
  while (std::regex_search(head, match, kTemplate)) {
    size_t at = match.length(0);
    for (int depth = 1; at < head.size() && depth > 0; ++at)
      depth += head[at] == '<' ? 1 : head[at] == '>' ? -1 : 0;
    head = head.substr(at);
  }
  return head;
}

// What the brace after declaration `head` opens.
Opens Classify(const std::string& head) {
  const std::string plain = PlainHead(head);
  const std::string beforeParen = plain.substr(0, plain.find('('));
  static const std::regex kNamespace(
      R"(^\s*(inline\s+)?namespace\b|^\s*extern\s*$)");
  static const std::regex kClass(R"(\b(class|struct|union)\b)");
  static const std::regex kEnum(R"(\benum\b)");
  if (std::regex_search(beforeParen, kNamespace)) return Opens::kNamespace;
  if (std::regex_search(beforeParen, kEnum)) return Opens::kOther;
  if (std::regex_search(beforeParen, kClass)) return Opens::kClass;
  // An initializer, a lambda held in a variable among them.
  int depth = 0;
  for (const char c : plain) {
    depth += c == '(' || c == '[' ? 1 : c == ')' || c == ']' ? -1 : 0;
    if (c == '=' && depth == 0) return Opens::kOther;
  }
  return plain.find('(') != std::string::npos ? Opens::kFunction
                                              : Opens::kOther;
}

// The function's name: the last name before its parameters.
std::string FunctionName(const std::string& head) {
  const std::string plain = PlainHead(head);
  static const std::regex kName(R"(([A-Za-z_~][\w:~]*)\s*$)");
  std::smatch match;
  const std::string before = plain.substr(0, plain.find('('));
  return std::regex_search(before, match, kName) ? match[1].str() : "?";
}

// A constructor's head once its member initializers begin: a colon, not
// of a scope, after the parameters.
bool InInitializers(const std::string& head) {
  const size_t close = head.rfind(')');
  if (close == std::string::npos) return false;
  for (size_t at = close; at < head.size(); ++at)
    if (head[at] == ':' && (at + 1 >= head.size() || head[at + 1] != ':') &&
        head[at - 1] != ':')
      return true;
  return false;
}

// The declaration a scope of namespaces and classes reads, up to its
// brace; braces within it (default arguments, member initializers) are
// its own.
struct Head {
  std::string Text;
  int Parens = 0;
  int Braces = 0;
  void Clear() { *this = {}; }
  // Whether a brace met now belongs to the declaration, not its body.
  bool OwnsBrace() const {
    if (Parens > 0 || Braces > 0) return true;
    if (!InInitializers(Text)) return false;
    const size_t last = Text.find_last_not_of(" \t\n");
    return last != std::string::npos &&
           (std::isalnum(static_cast<unsigned char>(Text[last])) ||
            Text[last] == '_' || Text[last] == '>');
  }
};

// "file:line: Name is N lines (more than 80)", one a line, for each
// function of `text` longer than kMostLines.
std::string LongFunctions(const std::string& file, const std::string& text) {
  const std::string code = CodeOnly(text);
  struct Open {
    Opens Kind;
    int Line;
    std::string Name;
  };
  std::vector<Open> open;
  Head head;
  std::string problems;
  int line = 1;
  for (const char c : code) {
    if (c == '\n') ++line;
    const bool atScope = open.empty() ||
                         open.back().Kind == Opens::kNamespace ||
                         open.back().Kind == Opens::kClass;
    if (!atScope) {
      if (c == '{') open.push_back({Opens::kOther, line, {}});
      if (c != '}') continue;
      const Open closed = open.back();
      open.pop_back();
      const int lines = line - closed.Line + 1;
      if (closed.Kind == Opens::kFunction && lines > kMostLines)
        problems += file + ":" + std::to_string(closed.Line) + ": " +
                    closed.Name + " is " + std::to_string(lines) +
                    " lines (more than " + std::to_string(kMostLines) + ")\n";
      continue;
    }
    if (c == '{' && !head.OwnsBrace()) {
      const Opens kind = Classify(head.Text);
      open.push_back({kind, line,
                      kind == Opens::kFunction ? FunctionName(head.Text) : ""});
      head.Clear();
      continue;
    }
    if (c == '}' && head.Braces == 0) {
      if (!open.empty()) open.pop_back();
      head.Clear();
      continue;
    }
    if (c == ';' && head.Parens == 0 && head.Braces == 0) {
      head.Clear();
      continue;
    }
    head.Parens += c == '(' ? 1 : c == ')' ? -1 : 0;
    head.Braces += c == '{' ? 1 : c == '}' ? -1 : 0;
    head.Text += c;
  }
  return problems;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every function too long under `sourceRoot`, tests aside.
std::string LongFunctionsUnder(const fs::path& sourceRoot) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(sourceRoot))
    if (entry.is_regular_file() &&
        (entry.path().extension() == ".h" ||
         entry.path().extension() == ".cpp") &&
        !IsTest(entry.path().filename().string()))
      files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::string problems;
  for (const fs::path& path : files)
    problems += LongFunctions(fs::relative(path, sourceRoot).generic_string(),
                              ReadFile(path));
  return problems;
}

TEST(FunctionLength, NoFunctionOfTheProgramRunsOverEightyLines) {
  EXPECT_EQ("", LongFunctionsUnder(MORVEL_SOURCE_DIR));
}

// `lines` lines of statements.
std::string Statements(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) text += "  ++x;\n";
  return text;
}

// The measure itself: the body's braces and what lies between them count,
// however the signature is laid out; what looks like a brace but is none
// does not.
TEST(FunctionLength, MeasuresTheBodyWhateverTheSignature) {
  struct Case {
    const char* Name;
    std::string Text;
    std::string Problem;  // "" when nothing is too long
  };
  const std::string tooLong = Statements(79);  // with its braces, 81 lines
  const std::string fits = Statements(78);     // 80 lines
  const Case cases[] = {
      {"one-line signature", "int F(int x) {\n" + tooLong + "}\n",
       "a.cpp:1: F is 81 lines (more than 80)\n"},
      {"exactly the most", "int F(int x) {\n" + fits + "}\n", ""},
      {"wrapped signature",
       "// {\nnamespace n {\nstd::vector<std::string> Ns::Long(\n"
       "    const std::string& a,\n    int x) {\n" +
           fits + "}\n}  // namespace n\n",
       ""},
      {"wrapped signature, too long",
       "namespace n {\nnamespace {\nvoid Ns::Long(const std::string& a,\n"
       "              int x) {\n" +
           tooLong + "}\n}  // namespace\n}  // namespace n\n",
       "a.cpp:4: Ns::Long is 81 lines (more than 80)\n"},
      {"member defined in its class",
       "class A : public B {\n public:\n  A() = default;\n  void Run() const "
       "{\n" +
           tooLong + "  }\n};\n",
       "a.cpp:4: Run is 81 lines (more than 80)\n"},
      {"constructor's initializers",
       "Box::Box(int a)\n    : a_{a}, b_(std::vector<int>{1}) {\n" + tooLong +
           "}\n",
       "a.cpp:2: Box::Box is 81 lines (more than 80)\n"},
      {"braces in literals and comments",
       "int F() {\n  const char* s = \"}}\";\n  char c = '}';\n  // }\n"
       "  /* } */\n  auto r = R\"x(})x\";\n" +
           Statements(74) + "}\n",
       "a.cpp:1: F is 81 lines (more than 80)\n"},
      {"a table and a lambda held at namespace scope",
       "const Case kCases[] = {\n" + tooLong +
           "};\nconst auto kF = [](int x) {\n" + tooLong + "};\n",
       ""},
      {"lambdas and blocks inside a function count with it",
       "void F() {\n  auto g = [&] {\n" + Statements(39) + "  };\n  {\n" +
           Statements(36) + "  }\n}\n",
       "a.cpp:1: F is 81 lines (more than 80)\n"},
      {"templates and operators",
       "template <typename T, class U = std::less<T>>\nbool operator==(T a, "
       "U b) {\n" +
           tooLong + "}\n",
       "a.cpp:2: operator is 81 lines (more than 80)\n"},
      {"an enum and a struct",
       "enum class E { kA, kB };\nstruct S {\n  int a = 0;\n  int B() { return "
       "a; }\n};\n",
       ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.Problem, LongFunctions("a.cpp", c.Text)) << c.Name;
}

}  // namespace
