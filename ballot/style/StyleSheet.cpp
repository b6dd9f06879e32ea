/*
 * Loads, saves and adapts a complete style sheet, whose arrays refer to one another by pointer in
 * memory and by index in the file. Serialize fixes the order for both directions, with each array
 * after those it refers to, and RemoveAll goes the opposite way. Loading fills a separate sheet
 * and swaps it in only when all bytes have been accepted, so a failed load leaves the current one
 * unchanged. File access goes through small helpers that report failures as exceptions.
 */
#include "ballot/style/StyleSheet.h"
#include "platform/FileCalls.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "election/util/APPException.h"
#include "platform/FileException.h"

namespace {

// Closes a descriptor on every path out of a read or write.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor twice, perhaps after the number had been given to
    // another file.
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    // Hands the descriptor over and leaves -1 behind, which the destructor skips.
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

std::string ReadWholeFile(const std::string& path) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    // errno is read as the argument is formed, before unwinding closes the descriptor and might
    // change it.
    if (file.get() < 0)
        CFileException::ThrowErrno(errno, path);
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        CFileException::ThrowErrno(errno, path);
    // Directories, pipes and devices can be opened too, but only a regular file is accepted as a
    // style sheet.
    if (!S_ISREG(info.st_mode))
        CFileException::Throw(CFileException::accessDenied, EISDIR, path);
    std::string bytes;
    char buffer[4096];
    // Reads until end of file without relying on a size. A file of 10000 bytes arrives, for
    // instance, as 4096, 4096 and 1808 bytes, then 0 ends the loop.
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer, sizeof(buffer));
        if (got < 0) {
            // A signal interrupted the read before any data came, so it is simply tried again.
            if (errno == EINTR)
                continue;
            CFileException::ThrowErrno(errno, path);
        }
        if (got == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
}

// The file reaches stable storage before it is closed: Build Election renames
// it into place, and a rename must never make an empty style sheet current.
void WriteWholeFile(const std::string& path, const std::string& bytes) {
    FileDescriptor file(FileCalls::Open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644));
    if (file.get() < 0)
        CFileException::ThrowErrno(errno, path);
    // Sync runs only when all the bytes were written, and a failure of either step is reported.
    if (!FileCalls::WriteAll(file.get(), bytes.data(), bytes.size()) || FileCalls::Sync(file.get()) != 0)
        CFileException::ThrowErrno(errno, path);
    // Closed by hand because the destructor cannot report an error. The descriptor is released
    // first, so it is not closed a second time when this throws.
    if (::close(file.release()) != 0)
        CFileException::ThrowErrno(errno, path);
}

}  // namespace

// The order is the file format: moving a line makes existing sheets unreadable, and putting an
// array before one it refers to leaves its indexes with nothing to resolve against.
void CStyleSheet::Serialize(CArchive& ar) {
    m_colors.Serialize(ar);
    m_bevels.SerializeRefs(ar, m_colors);
    m_grids.SerializeRefs(ar, m_colors, m_bevels);
    m_fonts.SerializeRefs(ar, m_colors);
    // Only loading brings in new font styles. By now the default font of an old sheet is among
    // them, so it is realised too.
    if (ar.IsLoading())
        m_fonts.CreateFonts(StyleMeasuringDevice(), FontReference());
    m_texts.SerializeRefs(ar, m_grids, m_fonts);
    m_selects.SerializeRefs(ar, m_texts);
    m_pictures.Serialize(ar);
    m_picTexts.SerializeRefs(ar, m_pictures, m_texts);
    m_buttons.SerializeRefs(ar, m_picTexts);
    m_voteBoxes.SerializeRefs(ar, m_selects, m_variant);
    m_votes.SerializeRefs(ar, m_grids, m_selects, m_voteBoxes);
    m_issues.SerializeRefs(ar, m_grids, m_texts, m_votes);
    m_issueGroups.SerializeRefs(ar, m_texts, m_issues);
    m_ballotStyle.SerializeRefs(ar, m_grids, m_texts, m_buttons, m_issueGroups, m_variant);
}

void CStyleSheet::LoadFromBytes(const std::string& bytes, const std::string& fileName) {
    // Has the same variant as this sheet, so the vote boxes and the ballot style are read in the
    // matching form.
    CStyleSheet fresh(m_variant);
    CArchive ar(CArchive::load, fileName, bytes);
    fresh.Serialize(ar);
    // A sheet the system writes ends with its ballot style; more bytes mean
    // a damaged file, or a sheet of the other program variant.
    if (ar.GetRemaining() != 0)
        ar.ThrowBadFormat("The style sheet goes on for " + std::to_string(ar.GetRemaining()) +
                          (ar.GetRemaining() == 1 ? " byte" : " bytes") +
                          " after its ballot style: it is damaged, or it was written for the other program "
                          "(the voting terminal or the check-in station).");
    // Nothing after this can fail. The previous styles pass to fresh and are destroyed on return,
    // so pointers to them from outside must not be used afterwards.
    Swap(fresh);
}

void CStyleSheet::Load(const std::string& path) {
    LoadFromBytes(ReadWholeFile(path), path);
}

// Not const, because Serialize takes the same fields by reference for loading as for storing.
std::string CStyleSheet::SaveToBytes() {
    CArchive ar(CArchive::store, "style sheet");
    Serialize(ar);
    return ar.GetStoredBytes();
}

void CStyleSheet::Save(const std::string& path) {
    // The bytes are complete before the file is opened and truncated, so an error while
    // serialising leaves the existing file as it was.
    WriteWholeFile(path, SaveToBytes());
}

// Users go before what they use, starting with the ballot style's references, so no remaining
// style points to a deleted one.
void CStyleSheet::RemoveAll() {
    m_ballotStyle.ClearReferences();
    m_issueGroups.RemoveAll();
    m_issues.RemoveAll();
    m_votes.RemoveAll();
    m_voteBoxes.RemoveAll();
    m_buttons.RemoveAll();
    m_picTexts.RemoveAll();
    m_pictures.RemoveAll();
    m_selects.RemoveAll();
    m_texts.RemoveAll();
    m_fonts.RemoveAll();
    m_grids.RemoveAll();
    m_bevels.RemoveAll();
    m_colors.RemoveAll();
}

// The ballot style has to move with the arrays its pointers lead into. The variant is not
// exchanged, so both sheets must already have the same one.
void CStyleSheet::Swap(CStyleSheet& other) noexcept {
    // The styles live on the heap, so references between them stay valid
    // when the arrays change hands.
    std::swap(m_ballotStyle, other.m_ballotStyle);
    std::swap(m_colors, other.m_colors);
    std::swap(m_bevels, other.m_bevels);
    std::swap(m_grids, other.m_grids);
    std::swap(m_fonts, other.m_fonts);
    std::swap(m_texts, other.m_texts);
    std::swap(m_selects, other.m_selects);
    std::swap(m_pictures, other.m_pictures);
    std::swap(m_picTexts, other.m_picTexts);
    std::swap(m_buttons, other.m_buttons);
    std::swap(m_voteBoxes, other.m_voteBoxes);
    std::swap(m_votes, other.m_votes);
    std::swap(m_issues, other.m_issues);
    std::swap(m_issueGroups, other.m_issueGroups);
}

void CStyleSheet::AdjustForElection(const CBallotLayoutValues& layout, std::int32_t scale, const QSize& screen) {
    // Any link of this chain may be null, and the null is carried down to the single check on the
    // vote box.
    CIssueGroupStyle* group = m_ballotStyle.m_issueGroup;
    CIssueStyle* issue = group ? group->m_withSectionHeader : nullptr;
    CVoteStyle* vote = issue ? issue->m_vote : nullptr;
    CVoteBoxStyle* voteBox = vote ? vote->m_voteBox : nullptr;
    if (!voteBox)
        throw CAPPException(
            "The template style sheet cannot be fitted to the election: its ballot style does not lead through "
            "a section, an issue and a vote style to a vote box.");
    // The scale counts in 65536ths, so 65536 keeps the size and 98304 turns a width of 40 into 60.
    // The result replaces the stored size, so a second call would scale it again, to 90.
    const std::int32_t width = MulDiv(voteBox->m_boxWidth, scale, 65536);
    const std::int32_t height = MulDiv(voteBox->m_boxHeight, scale, 65536);
    // Checked before anything is changed, so a refused layout leaves the sheet as it was. A
    // negative scale is caught here, before the casts below could turn it into a large positive
    // size.
    if (width < 0 || width > screen.width() || height < 0 || height > screen.height())
        throw CAPPException("The ballot layout of the election cannot be used. Its scale makes the vote box " +
                            std::to_string(width) + " by " + std::to_string(height) +
                            " pixels, which does not fit the screen.");
    m_ballotStyle.SetLayout(layout, screen);
    voteBox->m_boxWidth = static_cast<std::uint16_t>(width);
    voteBox->m_boxHeight = static_cast<std::uint16_t>(height);
}
