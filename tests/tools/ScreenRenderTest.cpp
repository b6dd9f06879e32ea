// Every screen and dialog of the three programs on every sample election, in
// every language, as drawn at the kiosk size of 1024 x 768: the pictures
// left in build/artifacts/screens/<sample>/ must read well. Windows of the
// test's own show what the check sees of a text cut off.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDialog>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "PictureJson.h"
#include "ScreenCapture.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

namespace {

using picturejson::Box;
using picturejson::BoxOf;
using picturejson::ReadJson;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// A voter reads the election's texts at this size or larger.
constexpr double kVoterPoints = 18.0;
// A caption stands this close to its button's centre.
constexpr double kCentringPixels = 3.0;

std::vector<std::string> SampleNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(testsupport::SourcePath("tools/elections"))) {
        if (entry.path().extension() == ".json")
            names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The codes of the languages a voter can choose (the language screen offers ten).
std::vector<std::string> VoterLanguages(const std::string& sample) {
    const QJsonObject description =
        ReadJson(testsupport::SourcePath("tools/elections/" + sample + ".json"));
    std::vector<std::string> codes;
    for (const QJsonValue& language : description["languages"].toArray())
        codes.push_back(language.toObject()["code"].toString().toStdString());
    if (codes.size() > 10)
        codes.resize(10);
    return codes;
}

// Whether a ballot of the sample is for one party's voters: the party screen
// is pictured on such an election.
bool HasPartyBallots(const std::string& sample) {
    const QJsonObject description =
        ReadJson(testsupport::SourcePath("tools/elections/" + sample + ".json"));
    for (const QJsonValue& ballot : description["ballots"].toArray()) {
        if (ballot.toObject().contains("boundaryParty"))
            return true;
    }
    return false;
}

struct Text {
    std::string text;
    Box ink, line;
    Box uncovered;        // the ink where no window over it covers it
    double points;
    bool squeezed, clipped;
    bool scrolls;         // a row of a list or an edit's text, which scroll within their box
    std::string element;  // the display element that drew it, "" for a widget's own text
    Box elementBox;
    bool inKeyboard;
};

std::vector<Text> TextsOf(const QJsonObject& picture) {
    std::vector<Text> texts;
    for (const QJsonValue& value : picture["texts"].toArray()) {
        const QJsonObject t = value.toObject();
        Text text{t["text"].toString().toStdString(), BoxOf(t["ink"]), BoxOf(t["line"]), {}, t["points"].toDouble(),
                  t["squeezed"].toBool(), t["clipped"].toBool(), t["scrolls"].toBool(),
                  t["element"].toString().toStdString(),
                  {}, t["within"].toArray().contains(QStringLiteral("keyboard"))};
        if (t.contains("elementBox"))
            text.elementBox = BoxOf(t["elementBox"]);
        text.uncovered = t.contains("uncovered") ? BoxOf(t["uncovered"]) : text.ink;
        texts.push_back(text);
    }
    return texts;
}

// A touch button's caption: a button element's, or a key's of an on-screen keyboard.
bool IsCaption(const Text& t) {
    return t.element == "button" || (t.element == "label" && t.inKeyboard);
}

// The election's texts on a voter's screen are those its display elements
// draw (screen texts, ballot, election); the form's own labels, such as the
// counters, are widgets. A keyboard's keys are drawn in the write-in
// dialog's own fixed font.
bool IsVoterText(const Text& t) {
    return t.element == "text" || t.element == "button";
}

// What is wrong with one picture, a line for each fault.
std::vector<std::string> FaultsOf(const QJsonObject& picture) {
    std::vector<std::string> faults;
    const std::vector<Text> texts = TextsOf(picture);
    const bool voter = picture["voterScreen"].toBool();
    std::map<std::pair<double, double>, std::vector<const Text*>> captions;  // by button
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const Text& t = texts[i];
        if (t.text.find("@precinct") != std::string::npos)
            faults.push_back("a raw token: " + t.text);
        if (t.squeezed)
            faults.push_back("squeezed: " + t.text);
        if (t.clipped && !t.scrolls)
            faults.push_back("clipped: " + t.text);
        if (voter && IsVoterText(t) && t.points + 0.05 < kVoterPoints)
            faults.push_back("too small for a voter: " + t.text);
        for (std::size_t j = 0; j < i; ++j) {
            // More than a pixel of ink in common: anti-aliased edges may touch.
            if (t.uncovered.Overlaps(texts[j].uncovered, 1.0))
                faults.push_back("\"" + t.text + "\" over \"" + texts[j].text + "\"");
        }
        if (IsCaption(t))
            captions[{t.elementBox.left, t.elementBox.top}].push_back(&t);
    }
    for (const auto& [where, lines] : captions) {
        const Box button = lines.front()->elementBox;
        Box ink = lines.front()->ink, line = lines.front()->line;
        for (const Text* t : lines) {
            ink = ink.United(t->ink);
            line = line.United(t->line);
        }
        // Across, the ink; up and down, the lines' height, descenders included.
        if (std::abs(ink.left + ink.Width() / 2 - (button.left + button.Width() / 2)) > kCentringPixels)
            faults.push_back("caption off the centre of its button: " + lines.front()->text);
        if (std::abs(line.top + line.Height() / 2 - (button.top + button.Height() / 2)) > kCentringPixels)
            faults.push_back("caption off the middle of its button: " + lines.front()->text);
    }
    return faults;
}

// A label at place in parent showing text from its top in 20-pixel type,
// one line high where place gives no height.
QLabel* FixtureLabel(QWidget& parent, const QString& text, QRect place) {
    auto* label = new QLabel(text, &parent);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(20);
    label->setFont(font);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (place.height() == 0)
        place.setHeight(QFontMetrics(font).height());
    label->setGeometry(place);
    return label;
}

class ScreenPictures : public ::testing::TestWithParam<std::string> {};

}  // namespace

// A box stands over the main window. The main window's texts are looked at
// where no box covers them: cut where the box hides the cut, it reads well;
// cut beside the box, it does not; wholly under the box, it is not on the
// screen. A line its own clip hides wholly is cut off in any window.
TEST(ScreenPictureCheck, SeesCutTextsBesideABoxAndNoneUnderIt) {
    QWidget main(nullptr, Qt::FramelessWindowHint);
    main.setGeometry(0, 0, 1024, 768);
    FixtureLabel(main, QStringLiteral("Cut where the box covers it"), QRect(100, 250, 210, 0));
    FixtureLabel(main, QStringLiteral("Cut beside the box, past its edge"), QRect(650, 300, 150, 0));
    FixtureLabel(main, QStringLiteral("Wholly under the box, cut"), QRect(350, 260, 100, 0));
    FixtureLabel(main, QStringLiteral("Beside the box\nits second line"), QRect(100, 500, 300, 0));
    main.show();
    QDialog box(&main);
    box.setModal(true);
    box.setGeometry(300, 200, 400, 200);
    FixtureLabel(box, QStringLiteral("In the box\nits lost line"), QRect(20, 120, 300, 0));
    box.show();

    testsupport::TempDir folder;
    CScreenCapture capture(folder.path(), "fixture");
    capture.Take({"fixture", "box", "", false});
    EXPECT_THAT(FaultsOf(ReadJson(folder / "fixture-box.json")),
                UnorderedElementsAre("clipped: Cut beside the box, past its edge", "clipped: its second line",
                                     "clipped: its lost line"));
}

// The pictures of one sample: each screen the tour reaches is there, and on
// each one no two texts overlap, none is squeezed or cut off, none shows a
// raw token, the election's texts on a voter's screen are 18 points or
// larger as drawn (96 pixels per inch, magnification applied), and a
// button's caption stands in the middle of its button.
TEST_P(ScreenPictures, EveryScreenReadsWell) {
    const std::string sample = GetParam();
    const fs::path out = testsupport::ArtifactPath("screens");
    fs::remove_all(out / sample);
    const std::string command = std::string(MARVESSA_BINARY_DIR) + "/tools/screenrender/marvessa_screenrender " +
                                MARVESSA_BINARY_DIR + " " + out.string() + " " +
                                testsupport::SourcePath("tools/elections/" + sample + ".json").string();
    // A screen the tour could not reach is named on the standard error, and
    // its pictures are missing below.
    EXPECT_EQ(std::system((command + " > /dev/null").c_str()), 0) << command;

    std::set<std::string> screens;
    for (const auto& entry : fs::directory_iterator(out / sample)) {
        if (entry.path().extension() != ".json")
            continue;
        EXPECT_TRUE(fs::exists(fs::path(entry.path()).replace_extension(".png")));
        screens.insert(entry.path().stem().string());
        EXPECT_THAT(FaultsOf(ReadJson(entry.path())), IsEmpty()) << entry.path().stem().string();
    }
    std::vector<std::string> expected = {
        "castwell-closed", "castwell-pin", "castwell-administrator-pre-election", "castwell-polls-open",
        "castwell-administrator-counting", "castwell-administrator-counting-ended", "castwell-error",
        "rollwright-check-in", "rollwright-voter-information", "rollwright-card-wait", "rollwright-card-failed",
        "rollwright-load-results", "rollwright-audit", "rollwright-ballots", "rollwright-challenged-voters",
        "passforge-main", "passforge-entry", "passforge-setup"};
    for (const std::string& language : VoterLanguages(sample)) {
        for (const char* screen : {"instructions", "ballot-p1", "record", "record-blank", "exit-recorded",
                                   "exit-cancelled"})
            expected.push_back(std::string("castwell-") + screen + "-" + language);
    }
    if (HasPartyBallots(sample)) {
        for (const char* screen : {"party", "party-confirm"})
            expected.push_back(std::string("castwell-") + screen + "-" + VoterLanguages(sample).front());
    }
    for (const std::string& screen : expected)
        EXPECT_TRUE(screens.count(screen)) << "no picture of " << screen;
}

INSTANTIATE_TEST_SUITE_P(Samples, ScreenPictures, ::testing::ValuesIn(SampleNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });
