// A polling place's whole day, on the programs' own dialogs and screens,
// the reader simulators and the host simulator:
//   1. Rollwright, logged in with an access card and its PIN, writes the
//      voters' cards (levels as it opens, a district typed into the Level1
//      box, a challenged voter, an audio-ballot voter, a voter asked about
//      twice); Passforge writes one from a registration file.
//   2. Each card goes into Castwell's reader: the terminal opens the ballot
//      the card calls for, the voter marks it by touch (or keypad) and
//      records it, and the card comes out disabled. The official closes the
//      polls and prints the totals report.
//   3. The terminal's medium is loaded at Rollwright, which prints its
//      totals report and sends the results to the host simulator.
//   4. The test's own count, made from what each voter marked, equals the
//      terminal's totals tables, both printed reports and the totals the
//      host recomputes from the upload; the voter history and the message
//      boxes of the day are exactly those the day calls for.

#include <gtest/gtest.h>

#include <QStringList>
#include <memory>
#include <optional>

#include "CardImage.h"
#include "DayCount.h"
#include "DayPlans.h"
#include "HostElection.h"
#include "HostSimulator.h"
#include "ModalScript.h"
#include "PassforgeScene.h"
#include "StationScene.h"
#include "TerminalScene.h"
#include "cardlib/Passlet.h"

namespace hostsim {
// Failure messages show a tally by its counters.
void PrintTo(const Tally& t, std::ostream* out) {
    *out << "{counted " << t.timesCounted << ", over " << t.overvotes << ", blank " << t.blank << ", under "
         << t.undervotes << "}";
}
}  // namespace hostsim

namespace day {
namespace {

std::vector<Voter> DayOf(const SampleElection& election) {
    if (election.Name() == "closed-primary")
        return ClosedPrimaryDay();
    if (election.Name() == "general")
        return GeneralDay();
    return WorkedOutDay(election);
}

// The registration block as the terminal keeps it with a challenged ballot:
// the fields as quoted strings, one after the other.
std::string RegistrationText() {
    std::string text;
    for (const std::string& field : kRegistration)
        text += "\"" + field + "\"";
    return text;
}

class TheDay : public ::testing::TestWithParam<const char*> {
protected:
    // 1. Check-in: the station's cards, then the tool's.
    void WriteCards(StationScene& station) {
        station.Session([&](CCheckInDlg& dialog) {
            station.AllowAudioBallots(dialog);
            for (std::size_t v = 0; v < voters.size(); ++v) {
                if (voters[v].writer == CardWriter::Station)
                    cards[v] = station.WriteCard(dialog, voters[v]);
            }
        });
        PassforgeScene passforge(*election, script);
        for (std::size_t v = 0; v < voters.size(); ++v) {
            if (voters[v].writer == CardWriter::Passforge) {
                cards[v] = passforge.WriteCard(voters[v]);
                EXPECT_FALSE(passforge.RegistrationFileLeft()) << "the registration file stays after its card";
            }
        }
        CheckWrittenCards();
    }

    // The cards as the station and the tool wrote them, by voter.
    void CheckWrittenCards() {
        for (std::size_t v = 0; v < voters.size(); ++v) {
            const Voter& voter = voters[v];
            SCOPED_TRACE(voter.who);
            ASSERT_TRUE(cards[v].has_value());
            const CardImage card = CardImage::Of(*cards[v]);
            if (!voter.WritesCard()) {
                EXPECT_EQ(card.type, 0) << "the worker said No to the question: nothing may be written";
                EXPECT_EQ(card.id, std::string(12, '\0'));
                continue;
            }
            EXPECT_EQ(card.type, voter.CardType());
            EXPECT_EQ(card.id, CardImage::IdField(voter.cardId)) << "the card's ID field, byte for byte";
            EXPECT_EQ(card.level1, voter.level1);
            EXPECT_EQ(card.level2, voter.level2);
            EXPECT_EQ(card.level3, -1);
            EXPECT_EQ(card.party, voter.party);
            EXPECT_EQ(card.pin, PASSLET_VOTER_CARD_PIN);
        }
    }

    // 2. The terminal: the polls opened, every card voted, the polls closed.
    void VoteAtTheTerminal() {
        TerminalScene terminal(*election, script, terminalMedium.path());
        ASSERT_TRUE(terminal.Start());
        terminal.OpenPolls();
        if (HasFatalFailure())
            return;
        std::optional<readersim::SimCard> usedCard;
        for (std::size_t v = 0; v < voters.size(); ++v) {
            if (!voters[v].WritesCard())
                continue;
            const readersim::SimCard out = terminal.Vote(*cards[v], voters[v]);
            ASSERT_FALSE(terminal.Stuck()) << "the day stops at the terminal";
            EXPECT_EQ(CardImage::Of(out).type, 0) << voters[v].who << ": the card reads back disabled";
            count->Cast(voters[v]);
            if (!usedCard)
                usedCard = out;
        }
        ASSERT_TRUE(usedCard);
        EXPECT_TRUE(terminal.GivesBack(*usedCard)) << "a used card is given back without a ballot";
        if (election->Name() == "general") {
            EXPECT_GT(terminal.DeepestPageTouched(), 0) << "no voter marked a second page";
        }
        terminalReport = terminal.ClosePolls();
        terminalTables = terminal.Tables();
    }

    // 3. The terminal's medium at the station: loaded, reported, sent.
    void CloseTheDayAtTheStation(StationScene& station) {
        station.Fixture().EmptyMedia();  // the station starts with no disk in the drive
        station.Session([&](CCheckInDlg& dialog) {
            loaded = station.LoadResults(dialog, terminalMedium.path());
            stationReport = station.PrintReport(dialog);
            challenged = station.ChallengedVoters(dialog);
            station.SendResults(dialog, host.Port());
        });
        EXPECT_EQ(station.HistoryIds(), HistoryExpected()) << "one history row per voter's card, the asked-about once";
        EXPECT_EQ(station.Boxes(),
                  (std::vector<std::string>{
                      "A card has already been created for this voter ID.  Do you wish to continue?",
                      "Transfer Completed"}));
        ASSERT_EQ(loaded.size(), 1);
        EXPECT_TRUE(loaded[0].startsWith(QString("Machine: %1 Version: %2 #Ballots %3 (")
                                             .arg(election->Model().header.counterBatchId)
                                             .arg(election->Model().header.downloadVersion)
                                             .arg(BallotsCast())))
            << loaded[0].toStdString();
        EXPECT_EQ(challenged, (std::vector<std::pair<std::string, std::string>>{{"Doe, Jane Q", "No"}}));
    }

    // 4. The terminal's tables, both reports and the upload against the count.
    void ExpectTheCount() {
        const DayCount::Tables expected = count->TerminalTables();
        EXPECT_EQ(terminalTables.votes, expected.votes) << "the terminal's [Total Votes]";
        EXPECT_EQ(terminalTables.undervotes, expected.undervotes) << "the terminal's [Total Undervotes]";
        EXPECT_EQ(terminalTables.ballotsCast, expected.ballotsCast) << "the terminal's [Ballots Cast]";
        EXPECT_EQ(terminalTables.writeIns, expected.writeIns) << "the terminal's [WriteIn]";
        ExpectReport(terminalReport, "the terminal's report");
        ExpectReport(stationReport, "the station's report");
        ExpectUpload();
    }

    void ExpectReport(const PrintedReport& report, const std::string& which) {
        SCOPED_TRACE(which);
        ASSERT_TRUE(report.printed);
        EXPECT_EQ(report.ballotsCounted, count->BallotsCounted());
        const std::map<int, std::vector<std::string>> races = count->ReportRaces();
        EXPECT_EQ(report.races.size(), races.size());
        for (const auto& [race, lines] : races) {
            const auto printed = report.races.find(race);
            EXPECT_EQ(printed == report.races.end() ? std::vector<std::string>() : printed->second, lines)
                << "RACE # " << race;
        }
    }

    void ExpectUpload() {
        const std::vector<hostsim::Entry> entries = host.Entries();
        ASSERT_EQ(entries.size(), 1u);
        const hostsim::Entry& upload = entries[0];
        EXPECT_EQ(upload.ballots.size(), static_cast<std::size_t>(BallotsCast()));
        EXPECT_TRUE(upload.problems.empty()) << ::testing::PrintToString(upload.problems);
        const hostsim::Totals totals = count->HostTotals();
        EXPECT_EQ(upload.recomputed.ballotsCast, totals.ballotsCast) << "recomputed by the host";
        EXPECT_EQ(upload.recomputed.issueTallies, totals.issueTallies) << "recomputed by the host";
        EXPECT_EQ(upload.recomputed.candidateVotes, totals.candidateVotes) << "recomputed by the host";
        EXPECT_EQ(upload.sent, upload.recomputed) << "the totals sent and those the ballots make";
        int challengedBallots = 0;
        for (const hostsim::BallotRecord& ballot : upload.ballots) {
            if (ballot.flags != 3)
                continue;
            ++challengedBallots;
            EXPECT_EQ(ballot.voterText, RegistrationText()) << "a challenged ballot keeps its registration";
        }
        EXPECT_EQ(challengedBallots, 1) << "the challenged voter's ballot, stored challenged";
    }

    std::vector<std::string> HistoryExpected() const {
        std::vector<std::string> ids;
        for (const Voter& voter : voters) {
            if (voter.writer == CardWriter::Station && voter.WritesCard() && !voter.entry.challenged)
                ids.push_back(voter.cardId + "/0");
        }
        return ids;
    }

    // The ballots in the terminal's results file, the challenged one too.
    int BallotsCast() const {
        int cast = 0;
        for (const Voter& voter : voters)
            cast += voter.WritesCard() ? 1 : 0;
        return cast;
    }

    std::unique_ptr<SampleElection> election;
    std::vector<Voter> voters;
    std::vector<std::optional<readersim::SimCard>> cards;  // as written, by voter
    std::unique_ptr<DayCount> count;
    ModalScript script;
    testsupport::TempDir terminalMedium;
    hostsim::HostSimulator host;
    // What the day left.
    PrintedReport terminalReport, stationReport;
    DayCount::Tables terminalTables;
    QStringList loaded;
    std::vector<std::pair<std::string, std::string>> challenged;
};

TEST_P(TheDay, EveryVoteCountsAlikeAtTheTerminalTheStationAndTheHost) {
    election = std::make_unique<SampleElection>(GetParam());  // a missing sample fails here, by name
    voters = DayOf(*election);
    ASSERT_FALSE(voters.empty());
    cards.resize(voters.size());
    count = std::make_unique<DayCount>(*election);
    host.SetElectionModel(hostsim::ModelFromElection(election->Model()));
    host.Start(0);

    script.Run([&] {
        StationScene station(*election, script);
        WriteCards(station);
        if (!HasFatalFailure())
            VoteAtTheTerminal();
        if (!HasFatalFailure())
            CloseTheDayAtTheStation(station);
    });
    host.Stop();
    if (!HasFatalFailure())
        ExpectTheCount();
}

std::string SampleName(const ::testing::TestParamInfo<const char*>& info) {
    std::string name = info.param;
    for (char& c : name) {
        if (c == '-')
            c = '_';
    }
    return name;
}

// The open primary as Build Election defines one: party contests on one
// ballot per precinct, the party chosen on the ballot itself.
INSTANTIATE_TEST_SUITE_P(Samples, TheDay, ::testing::Values("closed-primary", "general", "open-primary-inballot"),
                         SampleName);

}  // namespace
}  // namespace day
