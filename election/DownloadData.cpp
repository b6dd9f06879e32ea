#include "election/DownloadData.h"

#include "platform/FileCalls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <limits>

#include "election/GzipFile.h"
#include "election/util/APPException.h"
#include "election/util/ProgramVariant.h"
#include "platform/File.h"
#include "reporting/stream/DownloadArchive.h"

namespace {

// How the file being read is laid out: counts and the check-in station's
// further fields.
struct Reader {
    CDownloadArchive& archive;
    std::size_t byteArrayLimit;

    std::int32_t Int() {
        std::int32_t value = 0;
        archive >> value;
        return value;
    }
    std::uint32_t UInt() {
        std::uint32_t value = 0;
        archive >> value;
        return value;
    }
    std::uint16_t Word() {
        std::uint16_t value = 0;
        archive >> value;
        return value;
    }
    std::uint8_t Byte() {
        std::uint8_t value = 0;
        archive >> value;
        return value;
    }
    std::string String() {
        std::string value;
        LoadArchiveString(value, archive);
        return value;
    }

    // An array: its count, then its elements in order. The elements are added
    // as they are read, so a count that the stream cannot back ends in the
    // internal error before much memory is taken.
    template <typename T, typename ReadElement>
    void Array(std::vector<T>& out, ReadElement readElement) {
        std::uint32_t count = archive.ReadCount();
        out.clear();
        out.reserve(count < 256 ? count : 256);
        for (std::uint32_t i = 0; i < count; ++i) {
            out.emplace_back();
            readElement(out.back());
        }
    }

    CDownloadEntry Entry(bool withExtra = false) {
        CDownloadEntry entry;
        entry.ID = Int();
        entry.Sequence = Int();
        entry.Name = String();
        if (withExtra)
            entry.Extra = String();
        return entry;
    }

    void Texts(CDownloadTextList& texts) {
        Array(texts, [&](CDownloadText& text) {
            text.LanguageID = Int();
            archive.ReadByteArray(text.Text, byteArrayLimit);
            archive.ReadByteArray(text.Audio, byteArrayLimit);
        });
    }
};

}  // namespace

std::uint32_t CDownloadData::ExpectedVersion() {
    return IsCheckInStation() ? kCheckInVersion : kTerminalVersion;
}

void CDownloadData::ReadMagicAndVersion(CDownloadArchive& archive) {
    std::uint32_t magic = 0;
    archive >> magic;
    if (magic != kMagic)
        throw CAPPException("Unrecognized DLD");
    std::uint32_t version = 0;
    archive >> version;
    if (version != ExpectedVersion())
        throw CAPPException("Wrong DLD version");
    archive.SetVersion(static_cast<std::int32_t>(version));
}

namespace {

[[noreturn]] void ThrowFileFault(const std::string& path, const char* what) {
    throw CAPPException("The election download file " + path + " " + what);
}

// Inside a catch block: when the file itself is at fault (its gzip stream
// cut short or damaged, or its data ending before the item being read), the
// failure is reported with words that say so and name the file; otherwise
// the failure goes on as it is. After a refusal of the reader's own (a wrong
// magic, a count beyond its limit) the rest of the stream is read first: a
// damaged stream may have fed the reader wrong bytes before zlib saw the damage.
[[noreturn]] void RethrowNamingTheFault(CGzipFile& file, const std::string& path) {
    CGzipFile::Fault fault = file.GetFault();
    if (fault == CGzipFile::Fault::none && file.ReachedEnd())
        fault = CGzipFile::Fault::cutShort;
    if (fault == CGzipFile::Fault::none)
        fault = file.CheckRest();
    if (fault == CGzipFile::Fault::cutShort)
        ThrowFileFault(path, "is cut short");
    if (fault == CGzipFile::Fault::damaged)
        ThrowFileFault(path, "is damaged");
    throw;
}

// Opens the download file at path, checks its magic and version, reads on
// with readItems and closes it; an empty, cut short or damaged file is named
// by shownName.
template <typename ReadItems>
void ReadDownloadFile(const std::string& path, const std::string& shownName, ReadItems readItems) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0)
        ThrowFileFault(shownName, "is empty");
    CGzipFile file(path, CFile::modeRead | CFile::typeBinary);
    CDownloadArchive archive(file, CDownloadArchive::kFormat);
    try {
        CDownloadData::ReadMagicAndVersion(archive);
        readItems(archive);
        file.Close();
    } catch (const CException&) {
        RethrowNamingTheFault(file, shownName);
    }
}

}  // namespace

CDownloadHeader CDownloadData::ReadHeaderFile(const std::string& path) {
    CDownloadHeader header;
    ReadDownloadFile(path, path, [&](CDownloadArchive& archive) { header.Read(archive); });
    return header;
}

void CDownloadData::ReadFile(const std::string& path, const std::string& shownName) {
    ReadDownloadFile(path, shownName.empty() ? path : shownName, [&](CDownloadArchive& archive) { Read(archive); });
}

void CDownloadData::Read(CDownloadArchive& archive) {
    const bool checkIn = IsCheckInStation();
    // The counts follow the archive's version word; a check-in station that
    // reads a stream of 16-bit counts (or the reverse) would lose step.
    if (checkIn != archive.HasLongCounts())
        ThrowInternalError();
    Reader in{archive,
              checkIn ? kCheckInByteArrayLimit : static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) + 1};

    Header.Read(archive);

    for (auto& value : Layout.Values)
        value = in.Word();
    Layout.ScaleFactor = in.Int();
    if (checkIn) {
        for (auto& value : Layout.FurtherValues)
            value = in.Word();
        for (auto& value : Layout.FurtherLongs)
            value = in.UInt();
    }

    in.Array(Languages, [&](CDownloadLanguage& language) {
        language.LanguageID = in.Int();
        language.Unused = in.Int();
        language.Description = in.String();
        language.LocaleID = in.Int();
    });

    in.Array(ScreenTexts, [&](CDownloadScreenText& screenText) {
        screenText.TextID = in.Int();
        in.Texts(screenText.Texts);
    });

    in.Array(VoterGroups, [&](CDownloadVoterGroup& group) {
        group.Entry = in.Entry();
        group.Unused = in.String();
        if (checkIn)
            group.Color = in.UInt();
        in.Texts(group.Texts);
    });

    in.Array(FirstEntries, [&](CDownloadEntry& entry) { entry = in.Entry(checkIn); });
    in.Array(Precincts, [&](CDownloadEntry& entry) { entry = in.Entry(); });

    in.Array(BoundaryTree, [&](CDownloadBoundaryNode& node) {
        node.Entry = in.Entry();
        in.Array(node.Leaves, [&](CDownloadBoundaryLeaf& leaf) {
            leaf.Entry = in.Entry();
            in.Array(leaf.Level2IDs, [&](std::int32_t& id) { id = in.Int(); });
        });
    });

    in.Array(BallotHeaders, [&](CDownloadBallotHeader& header) {
        header.Entry = in.Entry();
        header.Type = in.Word();
        header.RaceFromSeq = in.Word();
        header.RaceToSeq = in.Word();
        if (checkIn)
            header.BgColor = in.UInt();
        in.Texts(header.Texts);
    });

    in.Array(Contests, [&](CDownloadContest& contest) {
        contest.IssueID = in.Int();
        contest.Sequence = in.Int();
        contest.Description = in.String();
        contest.ContestType = in.Byte();
        contest.GPEntityID = in.Int();
        contest.LinkedTicket = in.Int();
        contest.TicketOrMarker = in.Int();
        contest.Unused = in.Word();
        contest.MaxSelections = in.Word();
        if (checkIn) {
            contest.RaceBg = in.UInt();
            contest.CandBg = in.UInt();
        }
        in.Texts(contest.Texts);
        in.Array(contest.Choices, [&](CDownloadChoice& choice) {
            choice.CandidateId = in.Int();
            choice.ConsiderationID = in.Int();
            choice.Name = in.String();
            choice.WriteIn = in.Byte();
            choice.Flags = in.Byte();
            choice.GPEntityID = in.Int();
            choice.Unused = in.Int();
            in.Texts(choice.Texts);
        });
    });

    in.Array(Ballots, [&](CDownloadBallot& ballot) {
        ballot.BallotID = in.Int();
        in.Array(ballot.Issues, [&](CDownloadBallotIssue& issue) {
            issue.IssueID = in.Int();
            in.Array(issue.ChoiceOrder, [&](CDownloadChoiceOrder& order) {
                order.CandidateId = in.Int();
                order.Unused = in.Word();
            });
        });
    });

    in.Array(BallotBoundaries, [&](CDownloadBallotBoundary& boundary) {
        boundary.Unused = in.Int();
        boundary.Level2ID = in.Int();
        boundary.BallotID = in.Int();
        boundary.GPEntityID = in.Int();
    });

    ExtractEmbeddedFile(archive);
}

void CDownloadData::ExtractEmbeddedFile(CDownloadArchive& archive) {
    if (m_reportScriptPath.empty())
        ThrowInternalError();

    std::string tempPath = m_reportScriptPath + ".XXXXXX";
    int fd = FileCalls::MakeTemporary(tempPath);
    if (fd < 0)
        CFileException::ThrowErrno(errno, m_reportScriptPath);
    // The finished file is read by the reports like any file the system writes.
    ::fchmod(fd, 0644);
    ::close(fd);

    CFile target;
    try {
        CFileException error;
        if (!target.Open(tempPath, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary, &error))
            CFileException::ThrowErrno(static_cast<int>(error.m_lOsError), m_reportScriptPath);

        std::uint32_t length = 0;
        archive >> length;
        std::uint8_t piece[kCopyPieceSize];
        while (length > 0) {
            std::size_t size = length < kCopyPieceSize ? length : kCopyPieceSize;
            archive.Read(piece, size);
            target.Write(piece, static_cast<std::uint32_t>(size));
            length -= static_cast<std::uint32_t>(size);
        }
        // The object is the file's last item: one more read makes the gzip
        // layer check the stream's end, so a file cut inside its trailer is
        // refused like any other short file.
        std::uint8_t probe = 0;
        archive.GetFile().Read(&probe, 1);

        target.Flush();
        target.Close();
        if (FileCalls::Rename(tempPath, m_reportScriptPath) != 0)
            CFileException::ThrowErrno(errno, m_reportScriptPath);
    } catch (...) {
        target.Abort();
        FileCalls::Remove(tempPath);
        throw;
    }

    // Make the rename itself durable; a failure here leaves a complete file.
    CFile::TrySyncParentFolder(m_reportScriptPath);
}
