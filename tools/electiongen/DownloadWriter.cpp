/*
 * Turns an in-memory election into the bytes of the download and puts them on disk. EncodeDownload
 * walks the tables in one fixed order and hands each field to an Out, which appends it to a single
 * growing buffer and decides by version how wide a count is. The fields carry no tags or names, so
 * a reader depends entirely on order and width; a field moved, added or dropped here shifts
 * whatever follows it. WriteDownloadFile chains the steps: encode, gzip, write a temporary file,
 * rename it.
 */
#include "DownloadWriter.h"

#include <zlib.h>

#include <cstdio>
#include <limits>
#include <stdexcept>

namespace electiongen {
namespace {

// Appends primitives to one byte buffer, low byte first. The version is fixed at construction and
// drives the count width, the clip size limit and, through v5(), the extra fields that
// EncodeDownload writes.
class Out {
public:
    explicit Out(int version) : m_long(version == 5), m_v5(version == 5) {}

    void U8(std::uint8_t v) { m_bytes.push_back(static_cast<char>(v)); }
    // Shifting instead of copying memory keeps the order independent of the host: 0x1234 becomes
    // 34 12.
    void U16(std::uint16_t v) {
        U8(static_cast<std::uint8_t>(v));
        U8(static_cast<std::uint8_t>(v >> 8));
    }
    void U32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            U8(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    // The length prefix is 16 bits in both versions, so the size is checked before the cast; a
    // cut-off length would make a reader take the rest of the string for the next fields.
    void Str(const Bytes& s) {
        if (s.size() > 0xFFFF)
            throw std::invalid_argument("a string longer than 65535 bytes cannot be carried");
        U16(static_cast<std::uint16_t>(s.size()));
        m_bytes += s;
    }
    // Unlike Str, the length prefix is 32 bits and signed, hence the limit at the largest int32.
    void Array(const Bytes& s) {
        if (s.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
            throw std::invalid_argument("byte array too long");
        // 1048575 bytes still pass in version 5, 1048576 do not. Version 3 has only the int32
        // limit above.
        if (m_v5 && s.size() >= 1048576)
            throw std::invalid_argument("a version-5 text or clip must be shorter than 1 MiB");
        I32(static_cast<std::int32_t>(s.size()));
        m_bytes += s;
    }
    // Precedes the items of each variable-length table. Three items give 03 00 in version 3 and 03
    // 00 00 00 in version 5.
    void Count(std::size_t n) {
        if (m_long) {
            U32(static_cast<std::uint32_t>(n));
        } else {
            if (n > 0xFFFF)
                throw std::invalid_argument("more than 65535 items in a version-3 table");
            U16(static_cast<std::uint16_t>(n));
        }
    }
    // The parameter type is qualified because inside the class the plain name Entry means this
    // method.
    void Entry(const electiongen::Entry& e, bool withExtra = false) {
        I32(e.id);
        I32(e.sequence);
        Str(e.name);
        if (withExtra)
            Str(e.extra);
    }
    // Writes a count, then language id, text and audio per item. An empty clip still takes its
    // four-byte zero length, so the item keeps its shape.
    void Texts(const std::vector<Text>& texts) {
        Count(texts.size());
        for (const auto& t : texts) {
            I32(t.languageId);
            Array(t.text);
            Array(t.audio);
        }
    }

    bool v5() const { return m_v5; }
    std::string& bytes() { return m_bytes; }

private:
    bool m_long;
    bool m_v5;
    std::string m_bytes;
};

}  // namespace

// The version is checked before Out is built, since Out would treat any number other than 5 as
// version 3.
std::string EncodeDownload(const Election& e, int version) {
    if (version != 3 && version != 5)
        throw std::invalid_argument("the download version is 3 or 5");
    Out out(version);
    out.U32(kDownloadMagic);
    out.U32(static_cast<std::uint32_t>(version));

    const Header& h = e.header;
    out.I32(h.electionId);
    out.Str(h.description);
    out.Str(h.electionDate);
    // The fixed arrays here and in the layout go out without a count, so their sizes in Election.h
    // are part of the format.
    for (auto r : h.reserved1)
        out.U16(r);
    out.I32(h.voteCenterKey);
    out.I32(h.voteCenterId);
    out.Str(h.voteCenterLabel);
    out.U16(h.downloadVersion);
    out.U16(h.downloadCopy);
    out.U16(h.reserved2);
    out.I32(h.counterBatchKey);
    out.I32(h.counterBatchId);
    out.Str(h.repPhoneNumber);
    out.Str(h.serverIp);
    out.U16(h.pppHint);
    out.Str(h.pppUser);
    out.Str(h.pppPassword);

    for (auto v : e.layout.values)
        out.U16(v);
    out.I32(e.layout.scaleFactor);
    if (out.v5()) {
        for (auto v : e.layout.furtherValues)
            out.U16(v);
        for (auto v : e.layout.furtherLongs)
            out.U32(v);
    }

    out.Count(e.languages.size());
    for (const auto& l : e.languages) {
        out.I32(l.id);
        out.I32(l.unused);
        out.Str(l.description);
        out.I32(l.localeId);
    }

    out.Count(e.screenTexts.size());
    for (const auto& s : e.screenTexts) {
        out.I32(s.textId);
        out.Texts(s.texts);
    }

    out.Count(e.voterGroups.size());
    for (const auto& g : e.voterGroups) {
        out.Entry(g.entry);
        out.Str(g.unused);
        if (out.v5())
            out.U32(g.color);
        out.Texts(g.texts);
    }

    // This is the one list whose entries carry the extra string, and only in version 5; the
    // precincts that follow use the short form in both versions.
    out.Count(e.firstEntries.size());
    for (const auto& entry : e.firstEntries)
        out.Entry(entry, out.v5());

    out.Count(e.precincts.size());
    for (const auto& entry : e.precincts)
        out.Entry(entry);

    out.Count(e.boundaryTree.size());
    for (const auto& node : e.boundaryTree) {
        out.Entry(node.entry);
        out.Count(node.leaves.size());
        // Counts nest: each node states its leaves and each leaf its level-2 ids, so an empty list
        // at either depth is just a zero count.
        for (const auto& leaf : node.leaves) {
            out.Entry(leaf.entry);
            out.Count(leaf.level2Ids.size());
            for (auto id : leaf.level2Ids)
                out.I32(id);
        }
    }

    out.Count(e.ballotHeaders.size());
    for (const auto& bh : e.ballotHeaders) {
        out.Entry(bh.entry);
        out.U16(bh.type);
        out.U16(bh.raceFromSeq);
        out.U16(bh.raceToSeq);
        if (out.v5())
            out.U32(bh.bgColor);
        out.Texts(bh.texts);
    }

    out.Count(e.contests.size());
    for (const auto& c : e.contests) {
        out.I32(c.issueId);
        out.I32(c.sequence);
        out.Str(c.description);
        out.U8(c.type);
        out.I32(c.party);
        out.I32(c.linkedTicket);
        out.I32(c.ticketOrMarker);
        out.U16(c.unused);
        out.U16(c.maxSelections);
        if (out.v5()) {
            out.U32(c.raceBg);
            out.U32(c.candBg);
        }
        out.Texts(c.texts);
        out.Count(c.choices.size());
        for (const auto& ch : c.choices) {
            out.I32(ch.candidateId);
            out.I32(ch.considerationId);
            out.Str(ch.name);
            out.U8(ch.writeIn);
            out.U8(ch.flags);
            out.I32(ch.party);
            out.I32(ch.unused);
            out.Texts(ch.texts);
        }
    }

    out.Count(e.ballots.size());
    for (const auto& b : e.ballots) {
        out.I32(b.ballotId);
        out.Count(b.issues.size());
        for (const auto& bi : b.issues) {
            out.I32(bi.issueId);
            out.Count(bi.order.size());
            for (const auto& o : bi.order) {
                out.I32(o.candidateId);
                out.U16(o.unused);
            }
        }
    }

    out.Count(e.ballotBoundaries.size());
    for (const auto& bb : e.ballotBoundaries) {
        out.I32(bb.unused);
        out.I32(bb.level2Id);
        out.I32(bb.ballotId);
        out.I32(bb.party);
    }

    if (e.reportScript.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::invalid_argument("report script too long");
    // The script length is 32 bits in both versions and bypasses Count, so a version-3 script may
    // exceed 65535 bytes.
    out.U32(static_cast<std::uint32_t>(e.reportScript.size()));
    out.bytes() += e.reportScript;
    // bytes() returns a reference, so without the move the whole buffer would be copied.
    return std::move(out.bytes());
}

std::string GzipCompress(const std::string& data, int level) {
    z_stream stream{};
    // 15 window bits + 16: the gzip wrapper (header and CRC-32/length trailer).
    if (deflateInit2(&stream, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    std::string out;
    // deflateBound gives the worst-case size for this stream, which lets a single deflate call
    // with Z_FINISH complete without an output loop.
    out.resize(deflateBound(&stream, data.size()) + 64);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    int status = deflate(&stream, Z_FINISH);
    std::size_t produced = stream.total_out;
    // The stream is released before the status is tested, so the throw below does not leak zlib's
    // state.
    deflateEnd(&stream);
    if (status != Z_STREAM_END)
        throw std::runtime_error("deflate failed");
    // Cuts the buffer from its worst-case size down to the bytes deflate produced.
    out.resize(produced);
    return out;
}

void WriteDownloadFile(const std::string& path, const Election& election, int version) {
    // Encoding and compression finish before any file is opened, so an election that
    // EncodeDownload refuses leaves the disk untouched.
    std::string bytes = GzipCompress(EncodeDownload(election, version));
    std::string temp = path + ".tmp";
    FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file)
        throw std::runtime_error("cannot create " + temp);
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose flushes buffered data and can fail where fwrite succeeded, so its result counts too.
    // It stands first in the expression so that the file is closed even after a short write.
    ok = (std::fclose(file) == 0) && ok;
    // The rename runs only after a complete write, so path never names a half-written download; on
    // failure the temporary file is removed.
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        throw std::runtime_error("cannot write " + path);
    }
}

}  // namespace electiongen
