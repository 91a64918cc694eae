/*
 * Keeps the chosen song's path in a small INI file and carries through the other keys and sections
 * found there. Loading reads the file into sections and looks one value up. Saving reads the file
 * again, changes that one value in memory, formats the document and hands the text to an atomic
 * write. A save therefore starts from what is on disk now, not from what an earlier load saw, and
 * nothing is held between calls. Lookup and change share the same search helpers, so both settle
 * on the same line when a key stands twice.
 */
#include "ui/settings_file.h"

#include <QFile>
#include <QString>
#include <optional>
#include <stdexcept>

#include "core/atomic_file.h"
#include "core/text.h"

namespace morvel {
namespace {

// A settings file holds one section of a few short lines; far more is no
// settings file, and reading it whole would cost its size in memory.
constexpr qint64 kMostSettingsBytes = qint64{1} << 20;

// The two parts are joined without a separator, so the directory must end with '/': "/a" would
// give "/aMORVEL.ini".
QString SettingsFileName(const std::string& directory) {
  return QString::fromUtf8(directory + std::string(kSettingsFileName));
}

[[noreturn]] void ThrowFileError(const char* what, const QString& fileName,
                                 const QString& reason) {
  throw std::runtime_error(std::string(what) + " " +
                           fileName.toUtf8().toStdString() + ": " +
                           reason.toUtf8().toStdString());
}

// A missing file is an empty document: the first start has none.
IniDocument ReadSettingsDocument(const QString& fileName) {
  QFile file(fileName);
  // Only a missing file counts as empty. One that exists but will not open must throw, or
  // SaveSettings would replace it with a document that lacks the user's other keys.
  if (!file.exists()) return {};
  if (!file.open(QIODevice::ReadOnly))
    ThrowFileError("Cannot read the settings file", fileName,
                   file.errorString());
  if (file.size() > kMostSettingsBytes)
    ThrowFileError("Cannot read the settings file", fileName,
                   QString::number(file.size()) +
                       " bytes is more than the 1 MB a settings file may "
                       "have");
  // One byte more than the limit is asked for, which catches a file that grew after the size
  // check: 1048576 bytes pass, 1048577 do not.
  const QByteArray bytes = file.read(kMostSettingsBytes + 1);
  if (bytes.size() > kMostSettingsBytes)
    ThrowFileError("Cannot read the settings file", fileName,
                   QStringLiteral("it is more than the 1 MB a settings file "
                                  "may have"));
  // read() has no way to report a failure, so the file is asked afterwards; otherwise a failed
  // read would pass for a short or empty document.
  if (file.error() != QFileDevice::NoError)
    ThrowFileError("Cannot read the settings file", fileName,
                   file.errorString());
  return ParseIni(
      std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

// Splits at the first '=', so a value may hold more of them: "a = b=c" has the key "a". A line
// without '=' has no key and is passed over by the search.
std::optional<std::string_view> KeyOf(std::string_view line) {
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return Trim(line.substr(0, equals));
}

// Index of the first section called `name`, ignoring case.
std::optional<size_t> FindSection(const IniDocument& document,
                                  std::string_view name) {
  // The section without a header holds the lines before any section and has no name, so it is not
  // a match even for an empty `name`.
  for (size_t i = 0; i < document.size(); ++i)
    if (!document[i].HeaderLine.empty() &&
        EqualsIgnoreCase(document[i].Name, name))
      return i;
  return std::nullopt;
}

// Index of the first line of `section` that sets `key`, ignoring case.
std::optional<size_t> FindKeyLine(const IniSection& section,
                                  std::string_view key) {
  for (size_t i = 0; i < section.Lines.size(); ++i) {
    const auto name = KeyOf(section.Lines[i]);
    if (name && EqualsIgnoreCase(*name, key)) return i;
  }
  return std::nullopt;
}

// Both ends must be the same quote, so "a' stays as it is. The size check keeps a lone quote from
// counting as both ends.
std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && value.front() == value.back() &&
      (value.front() == '"' || value.front() == '\''))
    return value.substr(1, value.size() - 2);
  return value;
}

}  // namespace

void LoadSettings(ConversionSettings& settings) {
  LoadSettings(settings, settings.ApplicationDirectory);
}

void LoadSettings(ConversionSettings& settings, const std::string& directory) {
  // The file is read before `settings` is touched, so a failed read leaves the old path in place.
  const IniDocument document =
      ReadSettingsDocument(SettingsFileName(directory));
  settings.SongFilePath =
      ReadIniValue(document, kSettingsSection, kSongPathKey);
}

void SaveSettings(const ConversionSettings& settings) {
  SaveSettings(settings, settings.ApplicationDirectory);
}

void SaveSettings(const ConversionSettings& settings,
                  const std::string& directory) {
  const QString fileName = SettingsFileName(directory);
  IniDocument document = ReadSettingsDocument(fileName);
  // A path with a line break throws here, ahead of the write, which is how the old file is kept.
  WriteIniValue(document, kSettingsSection, kSongPathKey,
                settings.SongFilePath);
  const std::string text = FormatIni(document);

  // The old file is replaced only by a complete new one, and a symbolic link
  // there is replaced rather than written through (QSaveFile follows it).
  try {
    WriteFileAtomically(fileName.toUtf8().toStdString(), text);
  } catch (const std::runtime_error& error) {
    ThrowFileError("Cannot write the settings file", fileName,
                   QString::fromUtf8(error.what()));
  }
}

IniDocument ParseIni(std::string_view text) {
  IniDocument document;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // CR LF is one break: in "a\r\nb" the CR is at 1, so the next line starts at 3. The bound
    // covers a CR that ends the text.
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n')
      ++start;

    const std::string_view trimmed = Trim(line);
    if (trimmed.empty()) continue;
    if (trimmed.front() == '[' && trimmed.back() == ']' &&
        trimmed.size() >= 2) {
      // The header is stored as written for FormatIni, while the name loses its inner spaces for
      // the lookup: "[ A ]" is found as "A".
      document.push_back(
          {std::string(trimmed),
           std::string(Trim(trimmed.substr(1, trimmed.size() - 2))),
           {}});
      continue;
    }
    if (document.empty()) document.emplace_back();  // keys before any section
    // The untrimmed line is stored, so indentation and remarks come back out unchanged.
    document.back().Lines.emplace_back(line);
  }
  return document;
}

std::string FormatIni(const IniDocument& document) {
  std::string text;
  for (const IniSection& section : document) {
    // Comparing addresses finds the first section, which gets no empty line before it; this needs
    // the loop to run over references, not copies.
    if (&section != &document.front()) text += '\n';
    if (!section.HeaderLine.empty()) text += section.HeaderLine + '\n';
    for (const std::string& line : section.Lines) text += line + '\n';
  }
  return text;
}

std::string ReadIniValue(const IniDocument& document, std::string_view section,
                         std::string_view key) {
  const auto sectionIndex = FindSection(document, section);
  if (!sectionIndex) return {};
  const IniSection& found = document[*sectionIndex];
  const auto lineIndex = FindKeyLine(found, key);
  if (!lineIndex) return {};
  const std::string_view line = found.Lines[*lineIndex];
  // FindKeyLine matched this line, so it has an '='. Trimming comes before unquoting, so spaces
  // inside the quotes survive.
  return std::string(Unquote(Trim(line.substr(line.find('=') + 1))));
}

void WriteIniValue(IniDocument& document, std::string_view section,
                   std::string_view key, std::string_view value) {
  // A line break would end the value early and smuggle in lines of its own.
  if (value.find_first_of("\r\n") != std::string_view::npos)
    throw std::invalid_argument("the value of " + std::string(key) +
                                " contains a line break and cannot be stored");
  auto sectionIndex = FindSection(document, section);
  if (!sectionIndex) {
    document.push_back({std::string(1, '[').append(section).append("]"),
                        std::string(section),
                        {}});
    sectionIndex = document.size() - 1;
  }
  // Taken only after the section may have been appended, since push_back can move the sections and
  // leave an earlier reference dangling.
  std::vector<std::string>& lines = document[*sectionIndex].Lines;
  if (const auto lineIndex = FindKeyLine(document[*sectionIndex], key)) {
    // The key keeps the spelling the user gave it.
    std::string& line = lines[*lineIndex];
    // The whole line is rebuilt, so spaces around '=' and old quotes go: `Key = "a"` becomes
    // `Key=b`.
    line = std::string(*KeyOf(line)) + "=" + std::string(value);
  } else {
    lines.push_back(std::string(key) + "=" + std::string(value));
  }
}

}  // namespace morvel
