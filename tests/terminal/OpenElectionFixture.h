#pragma once
// A terminal with an election open on its medium: the test's election
// description (JSON) is written by the election generator into the medium's
// download file, the administrator opens the polls, and the frame is the
// size of the voting screen. Modal dialogs are answered by AnswerModal.

#include <QApplication>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "TerminalFixture.h"
#include "election/ui/ElectionDoc.h"
#include "platform/Windows1252.h"
#include "platform/qt/AnsiText.h"
#include "platform/qt/DialogTemplate.h"
#include "platform/qt/RtfReader.h"
#include "election/ElectionInfo.h"

namespace terminaltest {

// Pieces of an election description.
struct ElectionSketch {
    std::vector<std::string> languageCodes = {"en"};
    int parties = 0;            // parties P1..Pn, one party ballot each (boundaries carry the party)
    std::string contests;       // JSON array body of the nonpartisan contests; one plain contest by default
    std::string extra;          // further top-level members, with a leading comma
    // By party number: the languages in which the download carries no text of the party.
    std::map<int, std::vector<std::string>> partyTextOmitted;
};

inline ElectionSketch Sketch(std::vector<std::string> codes, int parties = 0, std::string contests = {},
                             std::string extra = {}) {
    ElectionSketch sketch;
    sketch.languageCodes = std::move(codes);
    sketch.parties = parties;
    sketch.contests = std::move(contests);
    sketch.extra = std::move(extra);
    return sketch;
}

// A language of the test elections: its name, and the language screen's
// header and Start caption in it, as a voter of that language reads them.
struct LanguageWords {
    const char* code;
    const char* name;
    const char* choose;
    const char* start;
};

inline const LanguageWords& WordsIn(const std::string& code) {
    static const std::vector<LanguageWords> languages = {
        {"en", "English", "Choose the language of your ballot.", "Start"},
        {"es", "Espa\xc3\xb1ol", "Elija el idioma de su boleta.", "Comenzar"},
        {"fr", "Fran\xc3\xa7" "ais", "Choisissez la langue de votre bulletin.", "Commencer"},
        {"pt", "Portugu\xc3\xaas", "Escolha o idioma da sua c\xc3\xa9" "dula.", "Iniciar"},
        {"de", "Deutsch", "W\xc3\xa4hlen Sie die Sprache Ihres Stimmzettels.", "Beginnen"},
        {"it", "Italiano", "Scegli la lingua della scheda.", "Inizia"},
        {"nl", "Nederlands", "Kies de taal van uw stembiljet.", "Starten"},
        {"sv", "Svenska", "V\xc3\xa4lj spr\xc3\xa5k f\xc3\xb6r din valsedel.", "B\xc3\xb6rja"},
        {"is", "\xc3\x8dslenska", "Veldu tungum\xc3\xa1l kj\xc3\xb6rse\xc3\xb0ilsins.", "Byrja"},
        {"da", "Dansk", "V\xc3\xa6lg sproget p\xc3\xa5 din stemmeseddel.", "Begynd"},
        {"fi", "Suomi", "Valitse \xc3\xa4\xc3\xa4nestyslipun kieli.", "Aloita"},
        {"no", "Norsk", "Velg spr\xc3\xa5ket p\xc3\xa5 stemmeseddelen.", "Start"}};
    for (const LanguageWords& language : languages) {
        if (code == language.code)
            return language;
    }
    return languages.front();
}

inline std::string LanguageName(const std::string& code) {
    return WordsIn(code).name;
}

// UTF-8 text as the Windows-1252 bytes the database stores.
inline std::string AnsiFromUtf8ForTest(const std::string& utf8) {
    std::string ansi;
    for (QChar c : QString::fromUtf8(utf8))
        ansi += UnicodeToWindows1252(c.unicode());
    return ansi;
}

// A screen text as the voter reads it: rich text as its words, a plain text
// as it stands (Windows-1252).
inline std::string WordsOf(const std::string& text) {
    if (text.rfind("{\\rtf", 0) != 0)
        return text;
    QTextDocument document;
    if (!CRtfReader(RtfReadOptions{}).Read(text, document))
        return text;
    return WidgetTextToAnsi(document.toPlainText().trimmed());
}

inline std::string ElectionJson(const ElectionSketch& sketch) {
    std::string json = R"({
  "election": {
    "id": 20261103, "title": "Test Election", "date": "November 3, 2026",
    "voteCenter": { "key": 3101, "id": 1, "label": "Test Hall" },
    "download": { "version": 1, "copy": 1, "key": 710001, "name": "test" },
    "counterBatch": { "key": 52001, "id": 1 },
    "host": { "phone": "555-0100", "server": "192.0.2.10", "pppHint": 0, "pppUser": "t", "pppPassword": "p" }
  },
  "languages": [)";
    std::string headers, starts;
    for (std::size_t i = 0; i < sketch.languageCodes.size(); ++i) {
        const std::string& code = sketch.languageCodes[i];
        json += std::string(i ? ", " : "") + R"({ "id": )" + std::to_string(i + 1) + R"(, "code": ")" + code +
                R"(", "name": ")" + LanguageName(code) + R"(", "locale": )" + (i == 0 ? "1033" : "2000") + " }";
        headers += std::string(i ? ", " : "") + "\"" + code + "\": \"" + WordsIn(code).choose + "\"";
        starts += std::string(i ? ", " : "") + "\"" + code + "\": \"" + WordsIn(code).start + "\"";
    }
    json += "],\n  \"screenTexts\": { \"overrides\": { \"50\": {" + headers + "}, \"70\": {" + starts + "} } },\n";
    json += R"(  "districts": [ { "id": 1, "name": "District", "precincts": [ { "id": 101, "name": "Precinct 101" } ] } ],)";
    json += "\n  \"parties\": [";
    for (int p = 1; p <= sketch.parties; ++p) {
        json += std::string(p > 1 ? ", " : "") + R"({ "id": )" + std::to_string(p) + R"(, "code": "P)" +
                std::to_string(p) + R"(", "name": "Party )" + std::to_string(p) + R"(", "sequence": )" +
                std::to_string(p);
        if (auto omitted = sketch.partyTextOmitted.find(p); omitted != sketch.partyTextOmitted.end()) {
            json += R"(, "omitText": [)";
            for (std::size_t i = 0; i < omitted->second.size(); ++i)
                json += std::string(i ? ", " : "") + "\"" + omitted->second[i] + "\"";
            json += "]";
        }
        json += " }";
    }
    json += "],\n  \"contests\": [";
    json += sketch.contests.empty()
                ? std::string(R"({ "id": 1, "title": "Mayor", "choices": [ { "name": "Helen Brandt" }, { "name": "Oscar Delgado" } ] })")
                : sketch.contests;
    for (int p = 1; p <= sketch.parties; ++p) {
        json += R"(, { "id": )" + std::to_string(100 + p) + R"(, "party": "P)" + std::to_string(p) +
                R"(", "title": "Committee, Party )" + std::to_string(p) + R"(", "choices": [ { "name": "Member )" +
                std::to_string(p) + R"(", "party": "P)" + std::to_string(p) + R"(" } ] })";
    }
    json += "],\n  \"ballots\": [";
    if (sketch.parties == 0)
        json += R"({ "id": 1, "contests": "all", "precincts": "all" })";
    for (int p = 1; p <= sketch.parties; ++p) {
        json += std::string(p > 1 ? ", " : "") + R"({ "id": )" + std::to_string(p) + R"(, "forParty": "P)" +
                std::to_string(p) + R"(", "boundaryParty": "P)" + std::to_string(p) +
                R"(", "contests": "all", "precincts": "all" })";
    }
    json += "],\n  \"headers\": [ { \"id\": 1, \"type\": \"title\" }, { \"id\": 2, \"type\": \"footer\" } ],\n";
    json += "  \"reportScript\": { \"size\": 100, \"seed\": 3 }" + sketch.extra + "\n}\n";
    return json;
}

// A mono 8-bit wave file of n samples.
inline std::string WaveOfLength(std::size_t n) {
    auto u32 = [](std::uint32_t v) {
        return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    };
    auto u16 = [](std::uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    std::string wave = "RIFF" + u32(static_cast<std::uint32_t>(36 + n)) + "WAVEfmt " + u32(16) + u16(1) + u16(1) +
                       u32(8000) + u32(8000) + u16(1) + u16(8) + "data" + u32(static_cast<std::uint32_t>(n));
    return wave + std::string(n, '\x90');
}

// Clicks the button with control id `id` of the next modal dialog that opens,
// after `prepare` has set the dialog up (in the same turn, so the click never
// comes first).
inline void AnswerModal(int id, std::function<void(QWidget*)> prepare = {}) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, id, prepare] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        timer->stop();
        timer->deleteLater();
        if (prepare)
            prepare(modal);
        if (auto* button = qobject_cast<QPushButton*>(GetDlgItem(modal, id)))
            button->click();
    });
    timer->start();
}

class OpenElectionTest : public TerminalTest {
protected:
    void SetUp() override {
        TerminalTest::SetUp();
        InstallSystemFiles();
        testsupport::WriteFileBytes(work / "media" / "label.txt", "TEST HALL\n");
        SetDword(kProductKey, "MediaIsPlainFolder", 1);
    }

    void TearDown() override {
        if (app && app->GetDocument())
            app->GetDocument()->CloseElection();
        TerminalTest::TearDown();
    }

    // Writes the election's download file onto the medium.
    void Generate(const ElectionSketch& sketch) {
        const std::filesystem::path description = work / "election.json";
        testsupport::WriteFileBytes(description, ElectionJson(sketch));
        const std::string command = "'" + std::string(MARVESSA_BINARY_DIR) + "/tools/electiongen/electiongen' --output '" +
                                    (work / "media" / "election.dld").string() + "' '" + description.string() +
                                    "' > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    // A started terminal with the polls open on the generated election.
    TestApp& PollsOpen(const ElectionSketch& sketch) {
        Generate(sketch);
        TestApp& opened = MakeAppOnOpenElection();
        EXPECT_TRUE(opened.InitInstance(false));
        opened.GetIdleDriver()->Stop();
        opened.GetMainFrame()->setGeometry(0, 0, 1024, 768);
        // As the administrator opens the polls on a new election (pre-election: test counting).
        CElectionDoc* doc = opened.GetDocument();
        EXPECT_EQ(doc->OpenNewElection(), 1);
        opened.SetLanguageId(doc->GetElectionInfo()->GetDefaultLanguageId());
        opened.SetViewState(CCastwellApp::kPollsOpen);
        return opened;
    }

    // A voter's card of the test precinct arrives and is routed.
    void InsertVoterCard(int type, int party = -1) {
        reader.card = ScriptedCard{true, type, "VOTER1", "9264", 0, party, 1, 101, -1, {}};
        app->OnIdle(0);
    }

    template <class View>
    View* Active() const {
        return dynamic_cast<View*>(app->GetMainFrame()->GetActiveView());
    }
};

// The centre of an element's rectangle.
template <class Element>
QPoint CentreOf(const Element& element) {
    return element.rect.ToQRect().center();
}

}  // namespace terminaltest
