/*
 * Turns an Election into the card data text and writes it to a file. EncodeCardData builds the
 * whole text in memory: the two head lines, the parties that some ballot boundary names, then one
 * line for each precinct of each district in the boundary tree. Quoted guards and escapes the free
 * texts on the way. WriteCardDataFile encodes before it opens the file, so an election that cannot
 * be encoded leaves an existing file as it was.
 */
#include "CardDataWriter.h"

#include <fstream>
#include <map>
#include <set>
#include <stdexcept>

namespace electiongen {

namespace {

std::string Quoted(const Bytes& text) {
    // The limit applies to the bytes before escaping; 255 quotation marks pass and become 512
    // bytes with their escapes and the outer quotes.
    if (text.size() > 255)
        throw std::invalid_argument("card data text longer than 255 bytes: " + text.substr(0, 40) + "...");
    std::string token = "\"";
    for (char c : text) {
        if (c == '"' || c == '\'' || c == '\\')
            token += '\\';
        token += c;
    }
    return token + "\"";
}

}  // namespace

std::string EncodeCardData(const Election& election) {
    const Header& header = election.header;
    std::string text = "0 \"OrvelPassletData\" 1 1\n";
    text += "1 " + std::to_string(header.electionId) + " " + Quoted(header.description) + " " +
            Quoted(header.electionDate) + "\n";

    // A card carries the party its ballot boundary names: the parties of a
    // closed primary's boundaries, and "no party" (0) where a boundary names
    // none, as in a general election or an open primary. A party that names
    // no boundary would write cards for which no ballot exists.
    std::set<std::int32_t> boundaryParties;
    for (const BallotBoundary& boundary : election.ballotBoundaries)
        boundaryParties.insert(boundary.party);
    // Boundaries for parties 0 and 3 give the Nonpartisan line and then the line of party 3.
    if (boundaryParties.empty() || boundaryParties.count(0))
        text += "2 0 0 \"Nonpartisan\" \"0\" \"NP\"\n";
    for (const VoterGroup& party : election.voterGroups) {
        if (!boundaryParties.count(party.entry.id))
            continue;
        text += "2 " + std::to_string(party.entry.id) + " " + std::to_string(party.entry.sequence) + " " +
                Quoted(party.entry.name) + " " + Quoted(std::to_string(party.entry.id)) + " " +
                Quoted(party.unused) + "\n";
    }

    // The map points into election.precincts, which is not changed while the text is built.
    std::map<std::int32_t, const Entry*> precincts;
    for (const Entry& precinct : election.precincts)
        precincts[precinct.id] = &precinct;
    for (const BoundaryNode& node : election.boundaryTree) {
        for (const BoundaryLeaf& district : node.leaves) {
            for (std::int32_t level2 : district.level2Ids) {
                auto found = precincts.find(level2);
                // The tree holds only precinct ids; a name and sequence must come from the
                // precinct list, so an unlisted id is an error.
                if (found == precincts.end())
                    throw std::invalid_argument("precinct " + std::to_string(level2) + " is not listed");
                const Entry& precinct = *found->second;
                text += "3 " + std::to_string(district.entry.id) + " " +
                        std::to_string(district.entry.sequence) + " " + Quoted(district.entry.name) + " " +
                        Quoted(node.entry.name) + " " + std::to_string(precinct.id) + " " +
                        std::to_string(precinct.sequence) + " " + Quoted(precinct.name) + " " +
                        Quoted(std::to_string(precinct.id)) + "\n";
            }
        }
    }
    return text;
}

void WriteCardDataFile(const std::string& path, const Election& election) {
    const std::string text = EncodeCardData(election);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffer, so a write that fails only then still shows in the test below.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

}  // namespace electiongen
