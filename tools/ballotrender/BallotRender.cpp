/*
 * Draws the pages of a sample election's ballots, in each of its languages, and writes a PNG
 * picture and a JSON list of the placed elements for each page. RenderSample prepares a work
 * folder with the system files and a download made from the description, then opens it through the
 * election document as a new election. For each page it turns the ballot, draws it, and lets
 * ListPage and ListIssue collect the element rectangles through a PageWriter. The ballot has to be
 * on the right page before either output is made. Pictures are saved on other threads, and the
 * function returns only when those saves are done.
 */
#include "BallotRender.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <cstdlib>
#include <deque>
#include <future>
#include <filesystem>
#include <fstream>
#include <sqlite3.h>
#include <stdexcept>

#include "Description.h"
#include "DownloadWriter.h"
#include "WorkFolder.h"
#include "ballot/Ballot.h"
#include "ballot/BallotWindow.h"
#include "election/ui/ElectionDoc.h"
#include "platform/DaoDatabase.h"
#include "platform/Exception.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"

namespace fs = std::filesystem;

namespace ballotrender {
namespace {

constexpr int kWidth = 1024, kHeight = 768;
// Light compression: thousands of pages are written, and speed counts more
// than size here.
constexpr int kPngQuality = 80;

// A window without a screen. Nothing is repainted and no mouse is followed, so those calls do
// nothing, and the client area has the size of the image the page is drawn into.
struct Screen : CBallotWindow {
    void InvalidateRect(const QRect&, bool) override {}
    void SetCapture() override {}
    void ReleaseCapture() override {}
    QRect GetClientRect() const override { return QRect(0, 0, kWidth, kHeight); }
};

// The four numbers are edges, not a position with a width and height.
QJsonArray Rect(const RECT& r) {
    return QJsonArray{r.left, r.top, r.right, r.bottom};
}

// Collects the elements of one page. Add stores a copy in the array and returns m_last, so fields
// set through that reference reach the array only when Commit writes m_last over the last element.
// Commit has to come before the next Add, which replaces m_last. An element without further fields
// needs no Commit.
class PageWriter {
public:
    explicit PageWriter(int page) : m_page(page) {}

    // An element that stands on its own on the page (layer 1) or inside
    // another (layer 2).
    QJsonObject& Add(const char* kind, const RECT& rect, int layer) {
        QJsonObject e;
        e["kind"] = kind;
        e["rect"] = Rect(rect);
        e["layer"] = layer;
        e["page"] = m_page;
        m_elements.append(e);
        m_last = e;
        return m_last;
    }
    void Commit() { m_elements[m_elements.size() - 1] = m_last; }

    // Group, issue, consideration and state are written only when they are 0 or more, so a reader
    // of the JSON has to expect the keys to be absent.
    void AddText(const char* kind, CTextElement& text, int layer, int group = -1, int issue = -1,
                 int consideration = -1, int state = -1) {
        QJsonObject& e = Add(kind, text.rect, layer);
        const RECT content = text.GetContentRect();
        if (text.sliceSource) {
            // A piece shows whole lines of its source, as many as it is high.
            e["textHeight"] = content.Height();
        } else {
            // The measured height of the text, as against contentHeight, the room it has. Where
            // textHeight is the larger, the text does not fit its box.
            e["textHeight"] = TwipsToPixels(text.renderer.GetMeasuredHeight());
            // At 96 dots per inch one pixel is 1440 / 96 = 15 twips, so a width of 3000 twips
            // becomes 200.
            e["formattedWidth"] = text.renderer.GetWidth() / 15;
        }
        e["contentHeight"] = content.Height();
        e["contentWidth"] = content.Width();
        if (group >= 0) e["group"] = group;
        if (issue >= 0) e["issue"] = issue;
        if (consideration >= 0) e["consideration"] = consideration;
        if (state >= 0) e["state"] = state;
        Commit();
    }

    QJsonArray elements() const { return m_elements; }

private:
    int m_page;
    QJsonArray m_elements;
    QJsonObject m_last;
};

// Lists one issue in the order group headers, title, pieces, choices, footer, group footer. Group
// texts go with the first and last shown issue of the group, so they appear once and on the page
// of that issue. An issue with an error label is listed as that label alone.
void ListIssue(PageWriter& w, CIssueGroup& group, int g, int i) {
    CIssue& issue = *group.issues[static_cast<std::size_t>(i)];
    if (issue.errorLabel) {
        QJsonObject& e = w.Add("error", issue.errorLabel->rect, 1);
        const std::string& text = issue.errorLabel->text;
        // Keeps what follows the first line break. Without one, find gives npos, npos + 1 wraps to
        // 0, and the whole text is kept.
        e["error"] = QString::fromLatin1(text.substr(text.find('\n') + 1).c_str());
        e["group"] = g;
        e["issue"] = i;
        w.Commit();
        return;
    }
    // Group texts with nothing in them are neither placed nor drawn.
    if (i == group.FirstShownIssue()) {
        for (CTextElement* h : {group.groupHeader1.get(), group.groupHeader2.get()})
            if (!h->text.empty()) w.AddText("groupHeader", *h, 1, g, i);
    }
    w.AddText("title", *issue.title, 1, g, i);
    for (auto& piece : issue.headerCopies) w.AddText("sectionHeader", *piece, 1, g, i);
    for (auto& piece : issue.bodyCopies) w.AddText("body", *piece, 1, g, i);
    for (int c = 0; c < issue.GetConsiderationCount(); ++c) {
        CConsideration& choice = *issue.GetConsideration(c);
        QJsonObject& e = w.Add("consideration", choice.rect, 1);
        e["group"] = g;
        e["issue"] = i;
        e["consideration"] = c;
        e["state"] = choice.GetState();
        e["writeIn"] = choice.IsWriteIn();
        e["voteBox"] = Rect(choice.voteBox->rect);
        e["mark"] = Rect(choice.voteBox->mark->rect);
        // Has to come before the AddText calls below, which reuse m_last for the choice's own
        // texts.
        w.Commit();
        for (CTextElement* t : {choice.titleText.get(), choice.headerText.get(), choice.footerText.get()})
            w.AddText("choiceText", *t, 2, g, i, c, choice.GetState());
        for (auto& line : choice.lines) {
            w.AddText("choiceLine", *line->text, 2, g, i, c, choice.GetState());
            if (line->byLine) w.AddText("choiceByLine", *line->byLine, 2, g, i, c, choice.GetState());
        }
    }
    w.AddText("footer", *issue.footer, 1, g, i);
    if (i == group.LastShownIssue() && !group.groupFooter->text.empty())
        w.AddText("groupFooter", *group.groupFooter, 1, g, i);
}

// The page counts from 0 and has to be the one the ballot is turned to, since the header, footer
// and navigation bar are read from the ballot's present state.
QJsonArray ListPage(CBallot& ballot, int page) {
    PageWriter w(page);
    w.AddText("ballotHeader", *ballot.header, 1);
    w.AddText("ballotFooter", *ballot.footer, 1);
    if (ballot.navBar) {
        w.Add("navigationBar", ballot.navBar->rect, 1);
        // The three -1 fill the places of group, issue and consideration, so that the button's
        // state lands in the last parameter.
        w.AddText("previousButton", *ballot.navBar->prevButton, 2, -1, -1, -1, ballot.navBar->prevButton->GetState());
        w.AddText("nextButton", *ballot.navBar->nextButton, 2, -1, -1, -1, ballot.navBar->nextButton->GetState());
    }
    for (int g = 0; g < ballot.GetGroupCount(); ++g) {
        CIssueGroup& group = *ballot.GetGroup(g);
        for (int i = 0; i < group.GetIssueCount(); ++i) {
            const CIssue& issue = *group.GetIssue(i);
            if (issue.page == page && issue.GetRuleKind() != CIssue::kHiddenCopy) ListIssue(w, group, g, i);
        }
    }
    return w.elements();
}

// The first precinct (level-1 and level-2 ids) of a ballot.
std::pair<int, int> FirstPrecinct(CDaoDatabase& db, int ballot) {
    sqlite3_stmt* s = db.Prepare("SELECT [Level1ID], [Level2ID] FROM [Ballot Boundaries] WHERE [BallotID] = " +
                                 std::to_string(ballot) + " ORDER BY [Level1ID], [Level2ID] LIMIT 1");
    // Stays at -1, -1 when the ballot has no row in the table. The columns are read before the
    // statement is finalized, because they belong to it.
    std::pair<int, int> levels{-1, -1};
    if (sqlite3_step(s) == SQLITE_ROW) levels = {sqlite3_column_int(s, 0), sqlite3_column_int(s, 1)};
    sqlite3_finalize(s);
    return levels;
}

// Has to run after MARVESSA_REGISTRY is set, so that the value goes to this run's settings, and
// before the election is opened from a plain folder.
void AllowPlainFolderMedium() {
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Quorvane\\Marvessa", KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        throw std::runtime_error("cannot write the settings");
    const DWORD plainFolder = 1;
    RegSetValueEx(key, "MediaIsPlainFolder", REG_DWORD, reinterpret_cast<const std::uint8_t*>(&plainFolder), 4);
    RegCloseKey(key);
}

// Limits the pictures held in memory: one is 1024 x 768 x 4 bytes, about 3 MB. With two being
// saved, a third page waits for the first.
constexpr std::size_t kSavesInFlight = 2;

// Takes the oldest save off the queue, which must not be empty, and blocks until it is done. An
// empty string means success. Otherwise the remaining saves are waited for before the message is
// thrown.
void WaitForOldest(std::deque<std::future<std::string>>& saving) {
    const std::string problem = saving.front().get();
    saving.pop_front();
    if (!problem.empty()) {
        for (auto& f : saving) f.wait();
        throw std::runtime_error(problem);
    }
}

// The buffer starts zeroed, so the result is an empty string if no message is written into it.
std::string TextOf(const CException& e) {
    char buffer[256] = {};
    e.GetErrorMessage(buffer, sizeof buffer);
    return buffer;
}

}  // namespace

// Returns the paths written, for each page the picture and then its JSON file. A CException from
// the election code reaches the caller as a std::runtime_error with the same text.
std::vector<std::string> RenderSample(const Options& options) {
    // Declared first and so destroyed last: the document below works on files in this folder.
    CWorkFolder work;
    // The settings of this run stay in its work folder unless the caller
    // named a settings folder.
    if (!std::getenv("MARVESSA_REGISTRY")) setenv("MARVESSA_REGISTRY", (work.path() / "registry").c_str(), 1);
    AllowPlainFolderMedium();
    const fs::path system = work.path() / "system", media = work.path() / "media", disk = work.path() / "disk";
    for (const fs::path& p : {system, media, disk}) fs::create_directories(p);
    for (const char* name : {"election.mdb", "layout.sty", "Tessaly.MDW"})
        fs::copy_file(fs::path(options.systemFolder) / name, system / name);
    fs::create_directories(options.outputFolder);

    const electiongen::Election election = electiongen::LoadDescription(options.description);
    electiongen::WriteDownloadFile((media / "election.dld").string(), election, 3);
    // The temporary stream closes at the end of the statement, so the label is on disk before the
    // election is opened.
    std::ofstream(media / "label.txt") << "BALLOT RENDER\n";
    const std::string sample = fs::path(options.description).stem().string();

    // Answers message boxes with OK at once, as nobody is there to press a button. The setting
    // outlives this function's objects, so it is cleared again below.
    SetMessageBoxPresenter([](const std::string&, const std::string&, unsigned) { return IDOK; });
    CElectionDoc doc;
    doc.SetSystemFolder(system.string() + "/");
    doc.SetMediaFolder(media.string() + "/");
    doc.SetElectionFolder((disk / "Castwell").string() + "/");
    doc.SetPrompt([](const std::string&, int) { return IDOK; });
    std::vector<std::string> written;
    Screen screen;
    std::deque<std::future<std::string>> saving;
    try {
        if (doc.OpenNewElection() != 1) throw std::runtime_error("the election did not open");
        for (const auto& b : election.ballots) {
            const auto [level1, level2] = FirstPrecinct(*doc.GetDatabase(), b.ballotId);
            for (const auto& language : election.languages) {
                doc.BuildVoterBallot(&screen, b.ballotId, language.id, level1, level2);
                CBallot& ballot = *doc.GetBallot();
                // The last page is an index from 0, hence the + 1.
                const int pages = ballot.GetLastPage() + 1;
                for (int page = 0; page < pages; ++page) {
                    // Both the drawing and ListPage depend on this turn, so the picture and its
                    // list show the same page.
                    ballot.TurnPage(page);
                    QImage image(kWidth, kHeight, QImage::Format_RGB32);
                    // 3780 dots per metre is 96 dots per inch (96 / 0.0254 = 3779.5), which keeps
                    // text sizes independent of the machine's screen.
                    image.setDotsPerMeterX(3780);
                    image.setDotsPerMeterY(3780);
                    // A new QImage has undefined pixels, so parts the ballot does not paint would
                    // otherwise hold leftovers.
                    image.fill(Qt::white);
                    {
                        // The inner scope ends the painting before the image is copied for the
                        // save.
                        QPainter painter(&image);
                        ballot.Draw(painter, RECT{0, 0, kWidth, kHeight});
                    }
                    const std::string name = sample + "-b" + std::to_string(b.ballotId) + "-l" +
                                             std::to_string(language.id) + "-p" + std::to_string(page + 1);
                    const fs::path png = fs::path(options.outputFolder) / (name + ".png");
                    const fs::path json = fs::path(options.outputFolder) / (name + ".json");
                    // Pictures are encoded beside the next page's layout.
                    if (saving.size() >= kSavesInFlight) WaitForOldest(saving);
                    // Image and path are captured by value, because the loop's own variables are
                    // gone or changed before the save ends.
                    saving.push_back(std::async(std::launch::async, [image, png] {
                        return image.save(QString::fromStdString(png.string()), "PNG", kPngQuality)
                                   ? std::string()
                                   : "cannot write " + png.string();
                    }));
                    QJsonObject root;
                    root["sample"] = QString::fromStdString(sample);
                    root["ballot"] = b.ballotId;
                    root["language"] = language.id;
                    // Counted from 0 here but from 1 in the file name: the first page of ballot 3
                    // in language 1 is "-b3-l1-p1" with "page" 0.
                    root["page"] = page;
                    root["pageCount"] = pages;
                    root["width"] = kWidth;
                    root["height"] = kHeight;
                    root["elements"] = ListPage(ballot, page);
                    std::ofstream(json) << QJsonDocument(root).toJson().toStdString();
                    // The path is noted while the picture may still be being saved. The wait after
                    // the loops makes the list true before it is returned.
                    written.push_back(png.string());
                    written.push_back(json.string());
                }
            }
        }
        while (!saving.empty()) WaitForOldest(saving);
    } catch (const CException& e) {
        // Lets the running saves finish but does not look at their results, since the first error
        // is the one reported.
        for (auto& f : saving) f.wait();
        doc.CloseElection();
        SetMessageBoxPresenter({});
        throw std::runtime_error(TextOf(e));
    }
    doc.CloseElection();
    SetMessageBoxPresenter({});
    return written;
}

}  // namespace ballotrender
