/*
 * Builds a complete check-in station from temporary folders, registry values and scripted
 * hardware, then reads back what the station left on disk. Station's constructor writes the
 * settings and installs hooks for message boxes, card calls and pauses; a test then fills the
 * medium and calls Start, whose dialog runs against them. The hooks are global and the destructor
 * clears them, so two Station objects must not overlap. SimulatedReader swaps the scripted card
 * for the card library talking to a simulated device, and has to be set up before Start.
 */
#include "StationFixture.h"

#include <sqlite3.h>

#include <algorithm>

#include "AuditEntries.h"
#include "cardlib/Passlet.h"
#include "checkin/cardwait/CardRunWaits.h"
#include "election/util/BuildSettings.h"
#include "election/BallotResultsFile.h"
#include "election/ui/ElectionDoc.h"
#include "election/util/ProgramVariant.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "tests/election/QueryRows.h"

namespace fs = std::filesystem;

namespace station {

namespace {

const char kKey[] = "Software\\Quorvane\\Marvessa";
const char kOptions[] = "Software\\Quorvane\\Marvessa\\Vurododazu Rollwright";

// Makes the key if it is missing, so callers need no setup first. The caller closes the handle.
HKEY CreateKey(bool option) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, option ? kOptions : kKey, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    return key;
}

}  // namespace

electiongen::Election Sample(const std::string& name) {
    return electiongen::LoadDescription(testsupport::SourcePath("tools/elections/" + name + ".json").string());
}

CElectionHeader TerminalHeader(const electiongen::Election& e) {
    CElectionHeader h;
    h.systemCode = "ZTK";
    h.ElectionID = e.header.electionId;
    h.Description = e.header.description;
    h.VoteCenterKey = e.header.voteCenterKey;
    h.VoteCenterLabel = e.header.voteCenterLabel;
    h.CounterBatchKey = e.header.counterBatchKey;
    h.CounterBatchId = e.header.counterBatchId;
    h.DownloadVersion = e.header.downloadVersion;
    h.pollStatus = 6;
    return h;
}

void WriteTerminalResults(const fs::path& media, const CElectionHeader& header, int ballots, int challenged) {
    // A results file from an earlier call goes first, so the new one holds just this call's
    // ballots.
    fs::remove(media / "election.brs");
    CBallotResultsFile file(header, media.string() + "/", "", CBallotResultsFile::Station::terminal);
    file.Open(CRedundantRecordFile::modeCreateFile);
    for (int i = 0; i < ballots; ++i) {
        // Numbers the challenged voters from 1 and leaves the rest at 0 or below. With 5 ballots
        // and 2 challenged, i from 0 to 4 gives -2, -1, 0, 1, 2, so the last two ballots belong to
        // Roe1 and Roe2.
        const int voter = i - (ballots - challenged) + 1;
        CBallotRecord ballot;
        if (voter > 0)
            ballot.Init(1, 1, 1, 0, 0, CBallotRecord::kNotCounted | CBallotRecord::kChallenged, voter,
                        "\"Roe" + std::to_string(voter) + "\" \"Ann\" \"B\" \"1980\" \"2 Elm St\" \"Marlow\" \"OH\" \"44301\"");
        else
            ballot.Init(1, 1, 1, 0, 0, 0, 0, "");
        ballot.AppendVoteBit(true);
        file.AppendBallot(ballot);
    }
}

// The text is recorded and meanwhile is run before the answers are searched, so meanwhile can
// still queue the answer to the box that is showing. An answer is used once: the same text queued
// twice serves two boxes, in order.
int ScriptedBoxes::Show(const std::string& text, int firstButton) {
    shown.push_back(text);
    if (meanwhile)
        meanwhile(text);
    for (auto it = answers.begin(); it != answers.end(); ++it) {
        if (it->first == text) {
            // Copied out because erase invalidates the iterator.
            const int answer = it->second;
            answers.erase(it);
            return answer;
        }
    }
    return firstButton;
}

// Matches the whole text, not a part of it.
bool ScriptedBoxes::Saw(const std::string& text) const {
    return std::find(shown.begin(), shown.end(), text) != shown.end();
}

std::int32_t StationCard::EjectCard(std::int32_t* slot) {
    // A failed eject leaves the card in the reader.
    const std::int32_t status = ScriptedCardCalls::EjectCard(slot);
    if (status == 0)
        card.present = false;
    return status;
}

std::int32_t StationCard::LoadCard(std::int32_t* slot, std::int32_t tries) {
    // The queue moves on only when the reader is empty; a card still inside is loaded again and
    // the waiting ones keep their places.
    if (!card.present && !waiting.empty()) {
        card = waiting.front();
        waiting.pop_front();
        card.present = true;
    }
    return ScriptedCardCalls::LoadCard(slot, tries);
}

void StationCard::Insert(std::int32_t type) {
    // Starting from a fresh card clears whatever the previous one carried.
    card = ScriptedCard{};
    card.present = true;
    card.type = type;
}

Station::Station() {
    SetProgramVariant(ProgramVariant::CheckIn);
    for (const char* name : {"election.mdb", "layout.sty", "Tessaly.MDW"})
        fs::copy_file(fs::path(MARVESSA_BINARY_DIR) / "system/checkin" / name, system / name);
    SetString("DefDir", media.path().string());
    SetString("MainDir", disk.path().string());
    SetString("SysDir", system.path().string());
    SetString("CardComPort", "COM1");
    SetString("PrinterComPort", "COM2");
    SetDword("PrintReverse", 1);
    SetDword("MediaIsPlainFolder", 1);
    SetDword("Allow Challenge", 1, true);
    SetDword("Check History", 1, true);
    SetMessageBoxPresenter([this](const std::string& text, const std::string&, unsigned style) {
        // The low four bits of the style hold the button set; icon and default-button flags lie
        // above them. MB_YESNO with a question icon is 0x24, which masks to 4, so the first button
        // is IDYES.
        const unsigned buttons = style & 0xF;
        const int first = buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? IDYES
                          : buttons == MB_RETRYCANCEL                       ? IDRETRY
                                                                            : IDOK;
        return boxes.Show(text, first);
    });
    SetCardCalls(&card);
    // A pause that returns at once, so waits between card steps cost the test no time.
    SetCardRunPause([](int) {});
}

// The presenter holds this object's address and the card calls point at its card member, so both
// are withdrawn here, before the members are destroyed.
Station::~Station() {
    SetCardRunPause({});
    SetCardCalls(nullptr);
    SetMessageBoxPresenter({});
    SetProgramVariant(ProgramVariant::Terminal);
}

void Station::SetString(const std::string& name, const std::string& value) {
    HKEY key = CreateKey(false);
    // The stored size counts the terminating zero, as REG_SZ data should.
    EXPECT_EQ(RegSetValueEx(key, name, REG_SZ, reinterpret_cast<const std::uint8_t*>(value.c_str()), value.size() + 1),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

void Station::SetDword(const std::string& name, std::uint32_t value, bool option) {
    HKEY key = CreateKey(option);
    EXPECT_EQ(RegSetValueEx(key, name, REG_DWORD, reinterpret_cast<const std::uint8_t*>(&value), 4), ERROR_SUCCESS);
    RegCloseKey(key);
}

void Station::RemoveValue(const std::string& name, bool option) {
    HKEY key = CreateKey(option);
    // The result is ignored, so removing a value that does not exist is no failure.
    RegDeleteValue(key, name);
    RegCloseKey(key);
}

long Station::Option(const std::string& name) const {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kOptions, KEY_READ, &key) != ERROR_SUCCESS)
        return -1;
    std::uint8_t bytes[8] = {};
    DWORD type = 0, size = sizeof bytes;
    const LONG status = RegQueryValueEx(key, name, &type, bytes, &size);
    RegCloseKey(key);
    // Only a four-byte REG_BINARY value counts. One written by SetDword is REG_DWORD and reads as
    // -1 here.
    if (status != ERROR_SUCCESS || size != 4 || type != REG_BINARY)
        return -1;
    // Low byte first: 2C 01 00 00 gives 300. FF FF FF FF gives -1, the same as a missing value.
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24;
}

void Station::PutOnMedia(const electiongen::Election& e, int version) {
    electiongen::WriteDownloadFile((media / "election.dld").string(), e, version);
}

void Station::PutDamagedOnMedia(const electiongen::Election& e) {
    std::string download = electiongen::EncodeDownload(e, 5);
    // Cut before compression, so the gzip stream itself is whole and the damage shows only in the
    // unpacked content.
    download.resize(download.size() / 2);
    testsupport::WriteFileBytes(media / "election.dld", electiongen::GzipCompress(download));
}

void Station::EmptyMedia() {
    // Deletes the contents but keeps the folder, because DefDir still names it.
    for (const auto& entry : fs::directory_iterator(media.path()))
        fs::remove_all(entry.path());
}

std::unique_ptr<CCheckInDlg> Station::Start(const std::string& user) {
    auto dialog = std::make_unique<CCheckInDlg>(user);
    // Set before OnInitDialog so that prompts raised during the start are answered from the script
    // too. The callback refers to this Station, which must outlive the dialog.
    dialog->m_setupDocument = [this](CElectionDoc& doc) {
        doc.SetPrompt([this](const std::string& text, int) { return boxes.Show(text, IDOK); });
    };
    if (!dialog->OnInitDialog())
        return nullptr;
    return dialog;
}

std::vector<std::string> Station::AuditTexts() const {
    // Opens a document of its own on the same folders, so the header comes from the database on
    // disk and not from a running dialog.
    CElectionDoc doc(system.folder(), media.folder(), ElectionFolder());
    CElectionHeader header;
    if (!doc.ReadHeaderFromDatabase(header))
        return {};
    header.CounterBatchKey = -1;
    return testsupport::AuditEntryTexts(header, ElectionFolder());
}

std::vector<std::string> Station::HistoryIds() const {
    sqlite3* db = nullptr;
    std::vector<std::string> ids;
    // A read-only open does not create a missing database; the result is then an empty list.
    // SQLite can hand back a handle even when opening fails, hence the close on both paths.
    if (sqlite3_open_v2((ElectionFolder() + "election.mdb").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        for (const auto& row : testsupport::QueryRows(db, "SELECT VoterID, ElectionID FROM [Voter History] ORDER BY rowid"))
            ids.push_back(row.at(0) + "/" + row.at(1));
    }
    sqlite3_close(db);
    return ids;
}

std::vector<fs::path> Station::KeptFolders() const {
    std::vector<fs::path> kept;
    // The dot in the prefix leaves out the election folder itself, which is plain "Rollwright".
    for (const auto& entry : fs::directory_iterator(disk.path()))
        if (entry.is_directory() && entry.path().filename().string().rfind("Rollwright.", 0) == 0)
            kept.push_back(entry.path());
    // Directory iteration has no fixed order.
    std::sort(kept.begin(), kept.end());
    return kept;
}

std::vector<std::string> Station::AuditTextsIn(const fs::path& folder) {
    // Takes the header from the log file, so a folder can be read without its database.
    const CRedundantRecordFile::CopyContents copy = CRedundantRecordFile::ReadCopy((folder / "election.adt").string());
    if (!copy.headerRead)
        return {};
    return testsupport::AuditEntryTexts(copy.header, folder.string() + "/");
}

SimulatedReader::SimulatedReader(Station& s, readersim::Kind kind) : sim(kind) {
    // Station names COM1 as the card port; this value points that name at the simulator's device.
    s.SetString("COM1", sim.DevicePath());
    s.SetDword("ReaderTimePercent", 5);
    SetCardCalls(nullptr);
    SetCardRunPause({});
}

SimulatedReader::~SimulatedReader() {
    // Puts back Station's pause that returns at once.
    SetCardRunPause([](int) {});
}

void SimulatedReader::Insert(const readersim::SimCard& card) {
    sim.With([&card](readersim::ReaderModel& m) { m.Insert(card); });
}

bool SimulatedReader::CardPresent() {
    return sim.With([](readersim::ReaderModel& m) { return m.cardPresent; });
}

readersim::SimCard SimulatedReader::Card() {
    return sim.With([](readersim::ReaderModel& m) { return m.card; });
}

CardRead SimulatedReader::ReadBack(const readersim::SimCard& card) {
    Insert(card);
    CardRead read;
    std::int32_t slot = 0;
    if (OpenVekHandler(&slot, 0) != 0)
        return read;
    char pin[4] = {}, id[12] = {};
    read.status = GetCardInfo(&slot, CardAccessCode(), &read.type, pin, &read.byAccLevel, id, &read.reserved,
                              &read.party, &read.level1, &read.level2, &read.level3, nullptr);
    // Assigned by length because the bytes need not end in a zero, and any zero bytes among them
    // are kept.
    read.pin.assign(pin, sizeof pin);
    read.id.assign(id, sizeof id);
    char fields[8][65] = {};
    if (GetRegInfo(&slot, CardAccessCode(), fields[0], fields[1], fields[2], fields[3], fields[4], fields[5],
                   fields[6], fields[7], nullptr) == 0) {
        for (int i = 0; i < 8; ++i)
            read.registration[i] = fields[i];
    }
    // Releases the reader so that it can be opened again afterwards.
    CloseVekHandler(&slot);
    return read;
}

SimulatedStation::SimulatedStation(const electiongen::Election& election, readersim::Kind kind) {
    // The medium and the reader must be ready before Start. A failed start is reported but does
    // not stop the test, so dialog can be null afterwards.
    s.PutOnMedia(election);
    reader = std::make_unique<SimulatedReader>(s, kind);
    dialog = s.Start("ANNIE");
    EXPECT_TRUE(dialog);
}

}  // namespace station
