// zundrel table export and import as a script or a CI job drives them: the studio's CSV file
// written and read back, each change tried through the module and previewed, and what the module
// takes written as one save or one revision, or nothing at all.
#include "ProgramRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using zundrel_test::Contains;
using zundrel_test::ProgramRun;
using zundrel_test::ReadFile;
using zundrel_test::TestFolder;
using zundrel_test::WithInput;

/// The studio's exchange model: lengths with limits, a Real, authorized values, Booleans, texts
/// that look like formulas, an aggregation and a navigation instance.
const std::filesystem::path kExchangeModel = ZUNDREL_EXCHANGE_MODEL;

ProgramRun Zundrel(const std::vector<std::string>& arguments, const zundrel_test::RunSetting& setting = {}) {
  return zundrel_test::RunProgram(ZUNDREL_PROGRAM, arguments, setting);
}

/// A copy of the exchange model in a folder of the test's own, to be changed.
std::string CopiedModel() {
  const std::filesystem::path model = TestFolder("work") / "exchange.zmodel.json";
  std::filesystem::copy_file(kExchangeModel, model);
  return model.string();
}

std::string WriteCsv(const std::string& model, const std::string& text) {
  const std::filesystem::path file = std::filesystem::path(model).parent_path() / "changes.csv";
  std::ofstream(file, std::ios::binary) << text;
  return file.string();
}

TEST(TableExport, WritesEveryParameterAndTheChosenColumnsInTheirOrder) {
  const ProgramRun all = Zundrel({"table", "export", kExchangeModel.string(), "-"});
  ASSERT_EQ(all.status, 0) << all.errors;
  EXPECT_EQ(
      all.out.rfind(
          "\xEF\xBB\xBFpath,id,title,value,unit,role,description,type,limits,tolerances,precisions,formula\r\n", 0),
      0u)
      << all.out;
  // Object by object, an aggregation's after its object's; texts a spreadsheet would run guarded.
  EXPECT_TRUE(Contains(all.out, "\r\nBracket/Length,Length,Length,120 mm,mm,")) << all.out;
  EXPECT_TRUE(Contains(all.out, "\r\nBracket/Note,Note,")) << all.out;
  EXPECT_TRUE(Contains(all.out, "\r\nBracket/Arm/LengthRef,")) << all.out;

  const ProgramRun chosen = Zundrel({"table", "export", kExchangeModel.string(), "-", "--columns", "Value, path"});
  ASSERT_EQ(chosen.status, 0) << chosen.errors;
  EXPECT_EQ(chosen.out.rfind("\xEF\xBB\xBFvalue,path\r\n120 mm,Bracket/Length\r\n40 mm,Bracket/Width\r\n", 0), 0u)
      << chosen.out;
  // Files keep C notation whatever the language.
  EXPECT_EQ(Zundrel({"--locale", "fr", "table", "export", kExchangeModel.string(), "-"}).out, all.out);

  for (const char* columns : {"path,valeur", "path,value,path"}) {
    const ProgramRun refused = Zundrel({"table", "export", kExchangeModel.string(), "-", "--columns", columns});
    EXPECT_EQ(refused.status, 2) << columns;
    EXPECT_TRUE(refused.out.empty()) << refused.out;
    EXPECT_TRUE(Contains(refused.errors, "--columns: ")) << refused.errors;
  }
}

TEST(TableImport, SavesWhatTheModuleTakesAndAnExportReadsBackAsNoChange) {
  const std::string model = CopiedModel();
  const std::string changes =
      WriteCsv(model, "path,value,title\nBracket/Width,45 mm,Width\nBracket/Material,Brass,Material\n"
                      "Bracket/Painted,FALSE,Painted\nBracket/Note,'=A1,'=SUM(1;2)\n");
  const ProgramRun run = Zundrel({"table", "import", changes, model});
  EXPECT_EQ(run.status, 0) << run.out << run.errors;
  EXPECT_EQ(run.out, "line 2, Bracket/Width, value: 40 mm \u2192 45 mm: changes\n"
                     "line 3, Bracket/Material, value: Steel \u2192 Brass: changes\n"
                     "line 4, Bracket/Painted, value: true \u2192 FALSE: changes\n"
                     "line 5, Bracket/Note, value: -5 \u2192 =A1: changes\n" +
                         model + ": 4 changes saved\n");
  const ProgramRun shown = Zundrel({"table", "export", model, "-", "--columns", "path,value"});
  EXPECT_TRUE(Contains(shown.out, "\r\nBracket/Width,45 mm\r\nBracket/Sheet,")) << shown.out;
  EXPECT_TRUE(Contains(shown.out, "\r\nBracket/Material,Brass\r\n")) << shown.out;
  EXPECT_TRUE(Contains(shown.out, "\r\nBracket/Note,'=A1\r\n")) << shown.out;
  EXPECT_TRUE(Contains(shown.out, "\r\nBracket/Painted,false\r\n")) << shown.out;

  // The whole export, read back: the same numbers, the guards taken off, nothing to change.
  const std::string exported = WriteCsv(model, Zundrel({"table", "export", model, "-"}).out);
  const std::string saved = ReadFile(model);
  const ProgramRun again = Zundrel({"table", "import", exported, model});
  EXPECT_EQ(again.status, 0) << again.errors;
  EXPECT_EQ(again.out, exported + " changes nothing in " + model + "\n");
  EXPECT_EQ(ReadFile(model), saved);
}

TEST(TableImport, ADryRunAndARefusalWriteNothing) {
  const std::string model = CopiedModel();
  const std::string before = ReadFile(model);
  const std::string changes = WriteCsv(model, "path,value\nBracket/Width,45 mm\nBracket/Material,Copper\n");
  const ProgramRun refused = Zundrel({"table", "import", changes, model});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "line 2, Bracket/Width, value: 40 mm \u2192 45 mm: changes\n"
                         "line 3, Bracket/Material, value: Steel \u2192 Copper: refused: \"Copper\" is not one of: "
                         "Steel, Aluminium, Brass\n"
                         "1 of 2 changes refused; nothing written\n");
  EXPECT_EQ(ReadFile(model), before);

  const ProgramRun quiet = Zundrel({"--quiet", "table", "import", changes, model});
  EXPECT_EQ(quiet.status, 1);
  EXPECT_FALSE(Contains(quiet.out, "Bracket/Width")) << quiet.out;
  EXPECT_TRUE(Contains(quiet.out, "Bracket/Material")) << quiet.out;

  // The module's own words, in the session's language.
  const std::string typed = WriteCsv(model, "path,value\nBracket/Length,300 mm\n");
  const ProgramRun french = Zundrel({"--locale", "fr", "table", "import", typed, model, "--dry-run"});
  EXPECT_EQ(french.status, 1);
  EXPECT_TRUE(Contains(french.out, "line 2, Bracket/Length, value: 120 mm \u2192 300 mm: refused: ")) << french.out;
  EXPECT_TRUE(Contains(french.out, "dry run: 1 change, 1 refused; nothing written\n")) << french.out;

  const std::string good = WriteCsv(model, "path,value\nBracket/Width,45 mm\n");
  const ProgramRun dry = Zundrel({"table", "import", good, model, "--dry-run"});
  EXPECT_EQ(dry.status, 0) << dry.errors;
  EXPECT_EQ(dry.out, "line 2, Bracket/Width, value: 40 mm \u2192 45 mm: changes\n"
                     "dry run: 1 change, 0 refused; nothing written\n");
  EXPECT_EQ(ReadFile(model), before);
}

TEST(TableImport, RefusesAFileItCannotReadAndAProductItCannotWriteBack) {
  const std::string model = CopiedModel();
  const std::string before = ReadFile(model);
  struct Case {
    const char* name;
    std::string file;
    std::string error;
  };
  for (const Case& given : {
           Case{"Latin-1", "path,title\r\nBracket/Width,Largeur \xE9troite\r\n",
                "line 2, column 23: byte 0xE9 is not UTF-8 text (save the file as UTF-8)"},
           Case{"a column named twice", "path,value,Value\n", "line 1: columns 2 (B) and 3 (C) are both 'value'"},
           Case{"two rows of one path", "path,value\nBracket/Width,1 mm\nBracket/Width,2 mm\n",
                "lines 2 and 3 both name Bracket/Width"},
       }) {
    const ProgramRun run = Zundrel({"table", "import", "-", model}, WithInput(given.file));
    EXPECT_EQ(run.status, 2) << given.name;
    EXPECT_TRUE(run.out.empty()) << given.name << ": " << run.out;
    EXPECT_TRUE(Contains(run.errors, "standard input: " + given.error)) << given.name << ": " << run.errors;
  }
  const ProgramRun fromInput =
      Zundrel({"table", "import", WriteCsv(model, "path,value\nBracket/Width,45 mm\n"), "-"}, WithInput(before));
  EXPECT_EQ(fromInput.status, 2);
  EXPECT_TRUE(Contains(fromInput.errors, "not '-'")) << fromInput.errors;
  EXPECT_EQ(ReadFile(model), before);
}

TEST(TableImport, OfAProductInARepositoryIsOneRevision) {
  const std::filesystem::path folder = TestFolder("repository");
  const std::string url = "sqlite:" + (folder / "team.db").string();
  ASSERT_EQ(Zundrel({"import", kExchangeModel.string(), url}).status, 0);
  const std::string changes = (folder / "changes.csv").string();
  std::ofstream(changes, std::ios::binary)
      << "path,value\nBracket/Width,45 mm\nBracket/Length,130 mm\nBracket/Sealed,TRUE\n";
  const ProgramRun run = Zundrel({"--author", "ci", "table", "import", changes, url + "#Bracket"});
  EXPECT_EQ(run.status, 0) << run.out << run.errors;
  EXPECT_TRUE(Contains(run.out, url + "#Bracket: 3 changes committed as revision 2\n")) << run.out;
  for (const char* parameter : {"Bracket/Width", "Bracket/Length", "Bracket/Sealed"}) {
    const ProgramRun history = Zundrel({"history", url, parameter});
    EXPECT_TRUE(Contains(history.out, "revision 2  ")) << parameter << ": " << history.out;
    EXPECT_TRUE(Contains(history.out, "  ci  Import changes.csv\n")) << history.out;
    EXPECT_FALSE(Contains(history.out, "revision 3")) << history.out;
  }
  const ProgramRun again = Zundrel({"table", "import", changes, url + "#Bracket"});
  EXPECT_EQ(again.status, 0) << again.errors;
  EXPECT_TRUE(Contains(again.out, "changes nothing")) << again.out;
}

} // namespace

TEST(TableImport, SetsFormulasAndRecomputesWhatReadsWhatItChanges) {
  const std::filesystem::path model = TestFolder("work") / "formulas.zmodel.json";
  std::filesystem::copy_file(kExchangeModel.parent_path() / "formulas.zmodel.json", model);
  const std::string before = ReadFile(model.string());

  // A formula refused as it would be typed: nothing of the file is written.
  const std::string refused =
      WriteCsv(model.string(), "path,formula\nBracket/Area,Length * Width\nBracket/Mass,Density * Length\n");
  const ProgramRun wrong = Zundrel({"table", "import", refused, model.string()});
  EXPECT_EQ(wrong.status, 1) << wrong.out << wrong.errors;
  EXPECT_TRUE(Contains(wrong.out, "line 3, Bracket/Mass, formula: Density * Volume \u2192 Density * Length: refused: "
                                  "Bracket/Mass: formula \"Density * Length\": column 11: a density times a length"))
      << wrong.out;
  EXPECT_EQ(ReadFile(model.string()), before);

  const std::string changes =
      WriteCsv(model.string(), "path,value,formula\nBracket/Area,,Length * Width\nBracket/Length,200 mm,\n");
  const ProgramRun run = Zundrel({"table", "import", changes, model.string()});
  EXPECT_EQ(run.status, 0) << run.out << run.errors;
  const nlohmann::json saved = nlohmann::json::parse(ReadFile(model.string()));
  std::map<std::string, nlohmann::json> parameters;
  for (const nlohmann::json& parameter : saved["root"]["parameters"])
    parameters[parameter["id"].get<std::string>()] = parameter;
  EXPECT_EQ(parameters["Area"]["formula"], "Length * Width");
  EXPECT_DOUBLE_EQ(parameters["Area"]["value"].get<double>(), 0.01);
  EXPECT_DOUBLE_EQ(parameters["Volume"]["value"].get<double>(), 4e-5);
  EXPECT_DOUBLE_EQ(parameters["Mass"]["value"].get<double>(), 0.314);
}
