/*
 * Turns a JSON description into a complete Election. LoadDescription parses a file, and
 * ElectionFromJson runs a Builder once over the result. Build() calls one step per section in a
 * fixed order, since later steps look up the ids, texts and positions that earlier ones recorded.
 * Generate() copies the explicit districts, contests, ballots and headers into working arrays and
 * may append synthetic ones, so both kinds pass through the same steps. Voters' texts are made
 * once per language, converted to Windows-1252 and mostly wrapped as RTF in a size worked out from
 * the layout's scale.
 */
#include "Description.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>

#include "Encoding.h"
#include "Phrases.h"
#include "Speech.h"

namespace electiongen {
// Text sizes as a voter reads them on the terminal, in points. The terminal
// draws rich text enlarged by its magnification, one and a half times the
// election's scale, so each text is written at the size that this brings to
// its reading size: every text a voter reads at arm's length is at least
// 18 points, titles and messages larger.
constexpr double kChoicePoints = 18;
constexpr double kTitlePoints = 24;
constexpr double kMessagePoints = 21;
// The election's title is also its description on the polls-open and
// instruction screens, whose boxes hold two lines of it.
constexpr double kBallotTitlePoints = 21;

namespace {

using nlohmann::json;

// Being noreturn, it can end a function that returns a value, as in LanguageIdOf, without a return
// after it.
[[noreturn]] void Fail(const std::string& what) {
    throw std::invalid_argument(what);
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search resumes behind the inserted text, so a replacement that contains the token is not
    // replaced again. The token must not be empty, as an empty one is found at each place and the
    // loop would not end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A small integer hash in wrapping unsigned arithmetic. Equal inputs give equal results, which
// keeps an item's tone the same from run to run.
std::uint32_t Mix(std::uint32_t a, std::uint32_t b) {
    std::uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u + (a << 6) + (a >> 2));
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

// "#RRGGBB" or a number: a COLORREF 0x00BBGGRR.
std::uint32_t ParseColor(const json& value, std::uint32_t fallback) {
    if (value.is_null())
        return fallback;
    // A number is taken as a finished COLORREF, without the swap of red and blue that the text
    // form gets below.
    if (value.is_number_unsigned() || value.is_number_integer())
        return value.get<std::uint32_t>();
    std::string text = value.get<std::string>();
    if (text.size() != 7 || text[0] != '#')
        Fail("a colour is \"#RRGGBB\": " + text);
    std::uint32_t rgb = static_cast<std::uint32_t>(std::stoul(text.substr(1), nullptr, 16));
    // Red and blue change places and green stays: "#FF8000" is read as 0xFF8000 and becomes
    // 0x0080FF.
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

class Builder {
public:
    // Only a reference is kept, so the description must outlive the Builder.
    explicit Builder(const json& d) : m_d(d) {}

    Election Build() {
        // Languages come first because each text made later is chosen or repeated by language.
        Languages();
        HeaderRecord();
        // The scale must be known before the first RTF text is made, since HalfPoints reads it.
        LayoutRecord();
        // Fills the working arrays that Districts, Contests, Ballots and Headers read; before this
        // call they are empty.
        Generate();
        // Contests and ballots refer to parties by code, and straight-party choices copy the
        // parties' texts, so parties are read before them.
        Parties();
        Districts();
        Contests();
        Ballots();
        // Section headers are placed by the position of their contests on the ballots, so the
        // ballots must be complete.
        Headers();
        ScreenTexts();
        ReportScript();
        // The election is moved out, which leaves the Builder spent; Build() is for one call only.
        return std::move(m_e);
    }

private:
    // ---- texts ---------------------------------------------------------

    // A per-language value: a string for every language, or an object of
    // language codes (a missing language takes English, then the first given).
    std::string Localized(const json& value, const Language& language) const {
        if (value.is_string())
            return value.get<std::string>();
        if (!value.is_object() || value.empty())
            Fail("expected a text or an object of texts by language code: " + value.dump());
        if (value.contains(language.code))
            return value[language.code].get<std::string>();
        if (value.contains("en"))
            return value["en"].get<std::string>();
        // Objects of this JSON type are kept in key order, so "first" means first by code: with
        // only "pt" and "es" given, a French text falls back to "es".
        return value.begin()->get<std::string>();
    }

    std::string FirstLanguageText(const json& value) const {
        // Languages() rejects an empty list before other steps run, so within Build() the first
        // language exists.
        if (m_e.languages.empty())
            return value.is_string() ? value.get<std::string>() : std::string();
        return Localized(value, m_e.languages.front());
    }

    // Descriptions are UTF-8, while the election's byte strings are Windows-1252. Texts are
    // converted once, on their way into the election.
    Bytes Ansi(const std::string& utf8) const { return Utf8ToCp1252(utf8); }

    // The size in half points at which a text is read at `points` or more on
    // the terminal: its magnification is one and a half times the scale, and
    // fonts are made in whole pixels at 96 per inch.
    int HalfPoints(double points) const {
        // The scale is 16.16 fixed point, so 65536 means 1.0 and gives a magnification of 1.5. It
        // must be above zero, as it divides below and the loop relies on a positive product.
        const double magnification = 1.5 * m_e.layout.scaleFactor / 65536.0;
        const double pixels = points * 96 / 72;
        // A first guess that may be too small, because the font's height is cut to whole pixels
        // before it is enlarged.
        int halfPoints = static_cast<int>(std::floor(points * 2 / magnification));
        // At scale 1.0, 21 points need 28 pixels. The guess of 28 half points makes an 18-pixel
        // font, enlarged to 27, too small; 29 makes 19 pixels, enlarged to 28.5, and is taken. The
        // small tolerances keep rounding noise from costing or adding a whole pixel.
        while (std::floor(halfPoints / 2.0 * 96 / 72 + 1e-6) * magnification < pixels - 1e-6)
            ++halfPoints;
        return halfPoints;
    }

    RtfParagraph Para(const Bytes& text, bool bold, bool centred, double points) const {
        return {text, bold, centred, HalfPoints(points)};
    }

    // A screen text set for the place the terminal shows it in.
    Bytes ScreenTextIn(TextLook look, const std::string& shown) const {
        const Bytes text = Ansi(shown);
        RtfParagraph para;
        switch (look) {
        case TextLook::Key:
            // A key's caption stays plain text; the other looks leave the switch with a paragraph
            // that is wrapped as RTF.
            return text;
        case TextLook::Caption:
            para = Para(text, true, true, kChoicePoints);
            break;
        case TextLook::Label:
        case TextLook::Greeting:
            // Its box is one line high: the line is as high as the font is large.
            para = Para(text, look == TextLook::Greeting, true, kChoicePoints);
            // A point is 20 twips, so a half point is 10: a font of 24 half points gets a line of
            // exactly 240 twips.
            para.exactLineTwips = para.halfPoints * 10;
            break;
        case TextLook::Message:
            para = Para(text, false, true, kMessagePoints);
            break;
        case TextLook::Ballot:
            para = Para(text, false, false, kChoicePoints);
            break;
        case TextLook::WriteIn:
            // The blank line fits a ballot's narrowest column, with room
            // around it for the narrow face's underscore, which reaches
            // beyond its own width and below the line.
            para = Para(text, false, false, kChoicePoints);
            para.narrow = true;
            // 60 twips are 3 points below the line, and the 40 of the indent are 2 points.
            para.spaceAfterTwips = 60;
            para.leftIndentTwips = 40;
            break;
        }
        return MakeRtf({para});
    }

    Bytes Clip(std::uint32_t itemKey, const Language& language) const {
        // Without an "audio" section the clip is empty, even for items that ask for sound.
        if (!m_audio)
            return {};
        std::uint32_t h = Mix(itemKey, static_cast<std::uint32_t>(language.id));
        // The tone lies between 220 and 879 Hz: a hash of 1000 leaves 340 and gives 560 Hz. Item
        // and language both enter the hash, so one item usually sounds different in each language.
        double frequency = 220.0 + static_cast<double>(h % 660);
        return MakeToneClip(m_clip, frequency, h);
    }

    // One text per language, in the order of the languages.
    template <typename MakeText>
    std::vector<Text> PerLanguage(std::uint32_t itemKey, bool withAudio, MakeText makeText) const {
        std::vector<Text> texts;
        for (const Language& language : m_e.languages) {
            Text text;
            text.languageId = language.id;
            // makeText is called once for each language and returns finished bytes. Callers
            // without audio pass 0 as the key, since only Clip uses it.
            text.text = makeText(language);
            if (withAudio)
                text.audio = Clip(itemKey, language);
            texts.push_back(std::move(text));
        }
        return texts;
    }

    std::int32_t LanguageIdOf(const std::string& code) const {
        for (const Language& language : m_e.languages) {
            if (language.code == code)
                return language.id;
        }
        // A misspelt code stops the build here and does not drop out silently.
        Fail("unknown language " + code);
    }

    // ---- header, layout, languages -------------------------------------

    void Languages() {
        const json& languages = m_d.value("languages", json::array());
        if (!languages.is_array() || languages.empty())
            Fail("an election has at least one language");
        std::set<std::int32_t> ids;
        for (const json& l : languages) {
            Language language;
            language.id = l.at("id").get<std::int32_t>();
            language.code = l.at("code").get<std::string>();
            language.description = Ansi(l.at("name").get<std::string>());
            language.localeId = l.value("locale", 1033);
            language.unused = l.value("unused", 0);
            // Texts carry only the language's id, so two languages with one id could not be told
            // apart.
            if (!ids.insert(language.id).second)
                Fail("language id " + std::to_string(language.id) + " given twice");
            m_e.languages.push_back(std::move(language));
        }
        if (m_d.contains("audio")) {
            const json& a = m_d["audio"];
            // The section's presence switches sound on; an empty object is enough and takes the
            // three defaults.
            m_audio = true;
            m_clip.sampleRate = a.value("sampleRate", 8000);
            m_clip.bitsPerSample = a.value("bits", 8);
            m_clip.milliseconds = a.value("milliseconds", 250);
        }
    }

    void HeaderRecord() {
        const json& el = m_d.at("election");
        Header& h = m_e.header;
        h.electionId = el.at("id").get<std::int32_t>();
        // The title is kept in its JSON form because Headers() needs it in all languages, while
        // the header record holds only the first.
        m_title = el.at("title");
        h.description = Ansi(FirstLanguageText(m_title));
        m_date = el.value("date", json());
        // A missing date gives an empty string here, and the footer then leaves the date out.
        h.electionDate = m_date.is_null() ? Bytes() : Ansi(FirstLanguageText(m_date));
        if (el.contains("reserved")) {
            // Fewer than four numbers make at() throw; numbers after the fourth are ignored.
            for (std::size_t i = 0; i < 4; ++i)
                h.reserved1[i] = el["reserved"].at(i).get<std::uint16_t>();
        }
        h.reserved2 = el.value("reserved2", static_cast<std::uint16_t>(0));
        const json& vc = el.at("voteCenter");
        h.voteCenterKey = vc.at("key").get<std::int32_t>();
        h.voteCenterId = vc.at("id").get<std::int32_t>();
        h.voteCenterLabel = Ansi(vc.at("label").get<std::string>());
        // value() returns a new object, and binding it to a const reference keeps it alive to the
        // end of the function.
        const json& dl = el.value("download", json::object());
        h.downloadVersion = dl.value("version", static_cast<std::uint16_t>(1));
        h.downloadCopy = dl.value("copy", static_cast<std::uint16_t>(1));
        const json& cb = el.at("counterBatch");
        h.counterBatchKey = cb.at("key").get<std::int32_t>();
        h.counterBatchId = cb.at("id").get<std::int32_t>();
        const json& host = el.value("host", json::object());
        h.repPhoneNumber = Ansi(host.value("phone", std::string()));
        h.serverIp = Ansi(host.value("server", std::string()));
        h.pppHint = host.value("pppHint", static_cast<std::uint16_t>(0));
        h.pppUser = Ansi(host.value("pppUser", std::string()));
        h.pppPassword = Ansi(host.value("pppPassword", std::string()));

        // The first entry list: the upload's download key.
        Entry key;
        // Unless the description names a key, the download goes by the vote center's key read
        // above.
        key.id = dl.value("key", h.voteCenterKey);
        key.sequence = 1;
        key.name = Ansi(dl.value("name", std::string("Download")));
        key.extra = Ansi(dl.value("extra", std::string()));
        m_e.firstEntries.push_back(std::move(key));
    }

    void LayoutRecord() {
        const json& l = m_d.value("layout", json::object());
        Layout& layout = m_e.layout;
        // Without "values" the layout keeps the numbers its type starts with. A list that is given
        // must hold all seven, so that none is left at its default by mistake.
        if (l.contains("values")) {
            if (l["values"].size() != 7)
                Fail("layout values are seven numbers");
            for (std::size_t i = 0; i < 7; ++i)
                layout.values[i] = l["values"][i].get<std::uint16_t>();
        }
        // Converts to 16.16 fixed point, rounded to the nearest step by the added half: 1.5
        // becomes 98304.
        if (l.contains("scale"))
            layout.scaleFactor = static_cast<std::int32_t>(l["scale"].get<double>() * 65536.0 + 0.5);
        if (l.contains("further")) {
            for (std::size_t i = 0; i < 4; ++i)
                layout.furtherValues[i] = l["further"].at(i).get<std::uint16_t>();
        }
        if (l.contains("furtherLong")) {
            for (std::size_t i = 0; i < 4; ++i)
                layout.furtherLongs[i] = l["furtherLong"].at(i).get<std::uint32_t>();
        }
    }

    // ---- parties -------------------------------------------------------

    void Parties() {
        std::int32_t sequence = 0;
        for (const json& p : m_d.value("parties", json::array())) {
            VoterGroup group;
            group.entry.id = p.at("id").get<std::int32_t>();
            // The counter goes up for each party even where a sequence is given, as the default is
            // worked out before the call. Three parties of which only the second names a sequence,
            // 10, get 1, 10 and 3. Districts, precincts, contests and headers count the same way.
            group.entry.sequence = p.value("sequence", ++sequence);
            json name = p.at("name");
            group.entry.name = Ansi(FirstLanguageText(name));
            group.unused = Ansi(p.value("code", std::string()));
            group.color = ParseColor(p.value("color", json()), 0x808080);
            // What voters read may differ from the party's name; without "text" the name serves
            // for both.
            const json& text = p.contains("text") ? p["text"] : name;
            // The leading hex digit differs by kind (1 contests, 2 choices, 3 headers, 5 parties),
            // so a contest and a party with the same id start from different keys.
            group.texts = PerLanguage(Mix(0x50000000u, static_cast<std::uint32_t>(group.entry.id)), true,
                                      [&](const Language& lang) {
                                          return MakeRtf({Para(Ansi(Localized(text, lang)), false, false, kChoicePoints)});
                                      });
            // Languages in which the host sends no text for the party.
            for (const json& code : p.value("omitText", json::array())) {
                const std::int32_t language = LanguageIdOf(code.get<std::string>());
                // The party's texts are made for all languages first and the unwanted ones removed
                // afterwards, so the rest keep their order.
                std::erase_if(group.texts, [&](const Text& t) { return t.languageId == language; });
            }
            if (p.contains("code"))
                m_partyByCode[p["code"].get<std::string>()] = group.entry.id;
            // Kept in JSON form for straight-party contests, whose choices show these texts in
            // each language.
            m_partyTexts[group.entry.id] = p.contains("text") ? p["text"] : name;
            m_e.voterGroups.push_back(std::move(group));
        }
    }

    std::int32_t PartyId(const json& value) const {
        // Null, which is also what a missing key becomes at the callers, means no party and gives
        // 0.
        if (value.is_null())
            return 0;
        // A number is used as it stands, without a look at the party list; only codes are checked.
        if (value.is_number_integer())
            return value.get<std::int32_t>();
        auto it = m_partyByCode.find(value.get<std::string>());
        if (it == m_partyByCode.end())
            Fail("unknown party " + value.get<std::string>());
        return it->second;
    }

    // ---- boundaries ----------------------------------------------------

    void Districts() {
        // All districts hang under one root node, whose id and name may be given and otherwise
        // take defaults.
        const json& node = m_d.value("boundaryNode", json::object());
        BoundaryNode root;
        root.entry.id = node.value("id", 1);
        root.entry.sequence = 1;
        root.entry.name = Ansi(node.value("name", std::string("Vote center boundaries")));
        std::int32_t districtSequence = 0;
        std::int32_t precinctSequence = 0;
        std::set<std::int32_t> precinctIds;
        for (const json& d : m_districts) {
            BoundaryLeaf leaf;
            leaf.entry.id = d.at("id").get<std::int32_t>();
            leaf.entry.sequence = d.value("sequence", ++districtSequence);
            leaf.entry.name = Ansi(d.at("name").get<std::string>());
            for (const json& p : d.value("precincts", json::array())) {
                Entry precinct;
                precinct.id = p.at("id").get<std::int32_t>();
                // This counter is not reset between districts, so unnumbered precincts are
                // numbered through the whole election.
                precinct.sequence = p.value("sequence", ++precinctSequence);
                precinct.name = Ansi(p.at("name").get<std::string>());
                leaf.level2Ids.push_back(precinct.id);
                m_precinctDistrict[precinct.id] = leaf.entry.id;
                // A precinct that stands under several districts is a member of each leaf but
                // enters the precinct list once, as it was first described.
                if (precinctIds.insert(precinct.id).second)
                    m_e.precincts.push_back(std::move(precinct));
            }
            root.leaves.push_back(std::move(leaf));
        }
        // Without districts the tree stays empty; a root with no leaves is not written.
        if (!root.leaves.empty())
            m_e.boundaryTree.push_back(std::move(root));
    }

    // ---- contests ------------------------------------------------------

    static std::uint8_t ContestType(const json& c) {
        // An explicit number wins over "kind" and is not checked against the table below.
        if (c.contains("type"))
            return c["type"].get<std::uint8_t>();
        std::string kind = c.value("kind", std::string("plain"));
        static const std::map<std::string, std::uint8_t> kinds = {
            {"plain", 1}, {"question", 2}, {"straightParty", 3}, {"controlling", 5},
            {"controlled", 6}, {"ticket", 8}, {"ticketMate", 9},
        };
        auto it = kinds.find(kind);
        if (it == kinds.end())
            Fail("unknown contest kind " + kind);
        return it->second;
    }

    void Contests() {
        std::int32_t sequence = 0;
        std::set<std::int32_t> ids;
        for (const json& c : m_contests) {
            Contest contest;
            contest.issueId = c.at("id").get<std::int32_t>();
            // Ballots and headers find contests by id, so each id may stand for one contest only.
            // Generated contests pass through the same test.
            if (!ids.insert(contest.issueId).second)
                Fail("contest id " + std::to_string(contest.issueId) + " given twice");
            contest.sequence = c.value("sequence", ++sequence);
            m_contestSequence[contest.issueId] = contest.sequence;
            const json& title = c.at("title");
            // The description is one plain string; without it the title in the first language is
            // used.
            contest.description = Ansi(c.value("description", FirstLanguageText(title)));
            contest.type = ContestType(c);
            contest.party = PartyId(c.value("party", json()));
            contest.maxSelections = c.value("voteFor", static_cast<std::uint16_t>(1));
            contest.raceBg = ParseColor(c.value("background", json()), 0xFFFFFF);
            contest.candBg = ParseColor(c.value("choiceBackground", json()), 0xFFFFFF);
            // This looks at the word and not at the number, so a contest given only by "type" gets
            // neither the yes-or-no help line nor the ready-made choices. The straight-party test
            // below goes by the number and covers both ways of writing it.
            const bool question = c.value("kind", std::string()) == "question";
            const bool straightParty = contest.type == 3;
            switch (contest.type) {
            case 3:
            case 5:
            case 8:
                contest.ticketOrMarker = 1;
                break;
            case 6:
            case 9:
                // A controlled contest or a ticket mate must name its ticket: at() throws when the
                // key is missing, and there is no default as for plain contests.
                contest.linkedTicket = c.at("ticket").get<std::int32_t>();
                contest.ticketOrMarker = 1;
                break;
            default:
                contest.ticketOrMarker = c.value("ticket", 1);
                break;
            }

            const json body = c.value("body", json());
            const std::uint16_t voteFor = contest.maxSelections;
            contest.texts = PerLanguage(Mix(0x10000000u, static_cast<std::uint32_t>(contest.issueId)), true,
                                        [&](const Language& lang) {
                                            std::vector<RtfParagraph> paras;
                                            // The paragraphs follow the reading order: bold title,
                                            // then the body if there is one, then the line of
                                            // voting help.
                                            paras.push_back(Para(Ansi(Localized(title, lang)), true, false, kTitlePoints));
                                            std::string help;
                                            // The first case that fits decides the help line:
                                            // straight party, then question, then the number of
                                            // votes. With "voteFor" 3 the phrase for several votes
                                            // gets "3" in place of "{n}".
                                            if (straightParty)
                                                help = Phrase("straightParty", lang.code);
                                            else if (question)
                                                help = Phrase("voteYesNo", lang.code);
                                            else if (voteFor == 1)
                                                help = Phrase("voteFor1", lang.code);
                                            else
                                                help = ReplaceAll(Phrase("voteForN", lang.code), "{n}", std::to_string(voteFor));
                                            if (!body.is_null())
                                                paras.push_back(Para(Ansi(Localized(body, lang)), false, false, kChoicePoints));
                                            paras.push_back(Para(Ansi(help), false, false, kChoicePoints));
                                            return MakeRtf(paras);
                                        });
            // Fills contest.choices and reads the contest's id, so it must run before the contest
            // is moved into the list.
            Choices(c, contest, question, straightParty);
            m_e.contests.push_back(std::move(contest));
        }
    }

    void Choices(const json& c, Contest& contest, bool question, bool straightParty) {
        json choices = c.value("choices", json::array());
        // A question without choices of its own gets yes and no, in that order.
        if (choices.empty() && question)
            choices = json::array({{{"phrase", "yes"}}, {{"phrase", "no"}}});
        if (choices.empty() && straightParty) {
            // A straight-party contest without choices gets one for each party, in the parties'
            // order; this is why Parties() runs earlier.
            for (const VoterGroup& group : m_e.voterGroups)
                choices.push_back({{"partyChoice", group.entry.id}});
        }
        std::int32_t number = 0;
        for (const json& ch : choices) {
            Choice choice;
            ++number;
            choice.considerationId = number;
            // Without an id the third choice of contest 12 becomes candidate 1203. The write-in
            // takes 1299, so default ids stay distinct within a contest of fewer than 99 listed
            // choices.
            choice.candidateId = ch.value("id", contest.issueId * 100 + number);
            choice.flags = ch.value("flags", static_cast<std::uint8_t>(0));
            json text;
            std::string mate = ch.value("mate", std::string());
            if (ch.contains("phrase")) {
                std::string key = ch["phrase"].get<std::string>();
                choice.name = Ansi(Phrase(key, m_e.languages.front().code));
                text = json::object();
                // All languages are filled in, so Localized finds each code and needs no fallback
                // for a phrase.
                for (const Language& lang : m_e.languages)
                    text[lang.code] = Phrase(key, lang.code);
            } else if (ch.contains("partyChoice")) {
                choice.party = ch["partyChoice"].get<std::int32_t>();
                // The party must have been read by Parties(); at() throws for an id it does not
                // know.
                text = m_partyTexts.at(choice.party);
                choice.name = Ansi(FirstLanguageText(text));
            } else {
                json name = ch.at("name");
                choice.name = Ansi(FirstLanguageText(name));
                // "name" is what the election records for the choice and "text" what the voter
                // sees; the name serves for both when no text is given.
                text = ch.value("text", name);
                choice.party = PartyId(ch.value("party", json()));
            }
            if (!mate.empty())
                choice.name += Ansi(" / " + mate);
            choice.texts = PerLanguage(Mix(0x20000000u, static_cast<std::uint32_t>(choice.candidateId)), true,
                                       [&](const Language& lang) {
                                           std::string shown = Localized(text, lang);
                                           if (!mate.empty())
                                               shown += "\n" + mate;
                                           return MakeRtf({Para(Ansi(shown), true, false, kChoicePoints)});
                                       });
            contest.choices.push_back(std::move(choice));
        }
        if (c.value("writeIns", false)) {
            // The write-in comes after the listed choices, so with four of them its number is 5.
            // It has no sound, and its writeIn mark lets Ballots() leave it out of the choice
            // order.
            Choice writeIn;
            writeIn.considerationId = ++number;
            writeIn.candidateId = contest.issueId * 100 + 99;
            writeIn.name = Ansi(Phrase("writeIn", m_e.languages.front().code));
            writeIn.writeIn = 1;
            writeIn.texts = PerLanguage(0, false, [&](const Language& lang) {
                return MakeRtf({Para(Ansi(Phrase("writeIn", lang.code)), false, false, kChoicePoints)});
            });
            contest.choices.push_back(std::move(writeIn));
        }
    }

    // ---- ballots -------------------------------------------------------

    std::vector<std::int32_t> PrecinctsOf(const json& b) const {
        std::vector<std::int32_t> out;
        // A list of districts takes precedence over "precincts". The result follows the order of
        // the districts named and, within each, the order of the election's precinct list.
        if (b.contains("districts")) {
            for (const json& d : b["districts"]) {
                std::int32_t district = d.get<std::int32_t>();
                for (const Entry& p : m_e.precincts)
                    if (m_precinctDistrict.at(p.id) == district)
                        out.push_back(p.id);
            }
            return out;
        }
        // A ballot that names neither districts nor precincts serves all precincts.
        const json& precincts = b.value("precincts", json("all"));
        if (precincts.is_string()) {
            if (precincts.get<std::string>() != "all")
                Fail("ballot precincts are a list of ids or \"all\"");
            for (const Entry& p : m_e.precincts)
                out.push_back(p.id);
            return out;
        }
        for (const json& p : precincts) {
            std::int32_t id = p.get<std::int32_t>();
            // An id that no district holds is refused here, as the boundary row made from it would
            // point to a precinct missing from the list.
            if (!m_precinctDistrict.count(id))
                Fail("ballot " + b.at("id").dump() + " names precinct " + std::to_string(id) + ", which no district holds");
            out.push_back(id);
        }
        return out;
    }

    void Ballots() {
        std::int32_t index = 0;
        for (const json& b : m_ballots) {
            Ballot ballot;
            ballot.ballotId = b.at("id").get<std::int32_t>();
            const std::int32_t forParty = PartyId(b.value("forParty", json()));
            std::vector<std::int32_t> contestIds;
            const json& contests = b.value("contests", json("all"));
            if (contests.is_string()) {
                for (const Contest& c : m_e.contests)
                    if (c.party == 0 || c.party == forParty)
                        contestIds.push_back(c.issueId);
            } else {
                for (const json& id : contests)
                    contestIds.push_back(id.get<std::int32_t>());
            }
            // True rotates by the ballot's place in the list, counted from 0, so the first ballot
            // keeps the original order. A number is used as given, and false or no entry means no
            // rotation.
            int rotation = b.contains("rotate") ? (b["rotate"].is_boolean() ? (b["rotate"].get<bool>() ? index : 0)
                                                                             : b["rotate"].get<int>())
                                                : 0;
            for (std::int32_t id : contestIds) {
                // The contest is looked up for its choices and type, and an id without a contest
                // stops the build. The ballot's issues keep the order of contestIds.
                auto it = std::find_if(m_e.contests.begin(), m_e.contests.end(),
                                       [&](const Contest& c) { return c.issueId == id; });
                if (it == m_e.contests.end())
                    Fail("ballot " + std::to_string(ballot.ballotId) + " names unknown contest " + std::to_string(id));
                BallotIssue issue;
                issue.issueId = id;
                std::vector<ChoiceOrder> order;
                for (const Choice& choice : it->choices)
                    if (choice.writeIn != 1)
                        order.push_back({choice.candidateId, 0});
                // Straight-party, ticket-mate and question choices keep their order.
                bool rotatable = it->type != 3 && it->type != 9 && it->type != 2 && !order.empty();
                // The first choices move to the end: with A, B, C and a rotation of 4, 4 % 3 is 1
                // and the order is B, C, A. The modulus needs a non-empty list, which rotatable
                // has checked.
                if (rotatable && rotation > 0)
                    std::rotate(order.begin(), order.begin() + (rotation % static_cast<int>(order.size())), order.end());
                issue.order = std::move(order);
                ballot.issues.push_back(std::move(issue));
            }
            const std::int32_t boundaryParty = PartyId(b.value("boundaryParty", json()));
            // One boundary row is added per precinct, so a ballot for three precincts adds three.
            // The party is "boundaryParty", which is separate from the "forParty" that chose the
            // contests; left out, it is 0.
            for (std::int32_t precinct : PrecinctsOf(b))
                m_e.ballotBoundaries.push_back({0, precinct, ballot.ballotId, boundaryParty});
            m_e.ballots.push_back(std::move(ballot));
            ++index;
        }
    }

    // ---- headers -------------------------------------------------------

    // A section header's range is in the terminal's issue sequence: the
    // position of an issue on its ballot, from 0, as Build Election numbers
    // [Ballot Issues]. A header serves every ballot, so the contest that
    // bounds it must stand at the same position on each ballot holding it.
    std::uint16_t BallotPositionOf(const json& contestId) const {
        // Tells two errors apart: a contest that does not exist and, further down, one that exists
        // but stands on no ballot.
        const std::int32_t id = contestId.get<std::int32_t>();
        if (!m_contestSequence.count(id))
            Fail("header range names unknown contest " + contestId.dump());
        std::optional<std::size_t> position;
        for (const Ballot& ballot : m_e.ballots) {
            for (std::size_t j = 0; j < ballot.issues.size(); ++j) {
                if (ballot.issues[j].issueId != id)
                    continue;
                // A contest standing second on two ballots gives position 1. If a third ballot
                // holds it in fourth place, positions 1 and 3 disagree and the build stops, since
                // one header record can carry only one range.
                if (position && *position != j)
                    Fail("header range names contest " + contestId.dump() + ", which stands at position " +
                         std::to_string(*position) + " on one ballot and " + std::to_string(j) + " on ballot " +
                         std::to_string(ballot.ballotId));
                position = j;
            }
        }
        if (!position)
            Fail("header range names contest " + contestId.dump() + ", which no ballot holds");
        // A zero-based position, narrowed to the 16 bits that the header's range holds.
        return static_cast<std::uint16_t>(*position);
    }

    void Headers() {
        std::int32_t sequence = 0;
        for (const json& h : m_headers) {
            BallotHeader header;
            header.entry.id = h.at("id").get<std::int32_t>();
            header.entry.sequence = h.value("sequence", ++sequence);
            std::string type = h.value("type", std::string("section"));
            json text = h.value("text", json());
            header.bgColor = ParseColor(h.value("background", json()), 0xFFFFFF);
            if (type == "title") {
                // The title is also the election's description on every
                // screen (Build Election), which replaces no token.
                header.type = 2;
                header.entry.name = Ansi("Title");
                // A title header without a text of its own shows the election's title, here in all
                // languages and not only the first.
                json title = text.is_null() ? m_title : text;
                header.texts = PerLanguage(Mix(0x30000000u, static_cast<std::uint32_t>(header.entry.id)), true,
                                           [&](const Language& lang) {
                                               return MakeRtf({Para(Ansi(Localized(title, lang)), true, true, kBallotTitlePoints)});
                                           });
            } else if (type == "footer") {
                // The ballot names the voter's precinct and the day at its foot,
                // in one line, so that every page keeps the height of its columns.
                header.type = 3;
                header.entry.name = Ansi("Footer");
                header.texts = PerLanguage(0, false, [&](const Language& lang) {
                    // The default is the token alone or, with a date, the token, a dash and the
                    // date; a given text replaces all of it. The token is stored as it stands, for
                    // nothing in this function fills it in.
                    std::string shown = "@precinct";
                    if (!text.is_null())
                        shown = Localized(text, lang);
                    else if (!m_date.is_null())
                        shown += " \u2014 " + Localized(m_date, lang);
                    return MakeRtf({Para(Ansi(shown), false, true, kChoicePoints)});
                });
            } else if (type == "section") {
                header.type = h.value("typeValue", static_cast<std::uint16_t>(0));
                // Both ends are required, since at() throws for a missing key. The ballots must
                // already be built for the positions to be found.
                header.raceFromSeq = BallotPositionOf(h.at("from"));
                header.raceToSeq = BallotPositionOf(h.at("to"));
                // A section needs a "text": the null that stands for a missing one is refused by
                // Localized.
                header.entry.name = Ansi(FirstLanguageText(text));
                header.texts = PerLanguage(Mix(0x30000000u, static_cast<std::uint32_t>(header.entry.id)), true,
                                           [&](const Language& lang) {
                                               return MakeRtf({Para(Ansi(Localized(text, lang)), true, true, kTitlePoints)});
                                           });
            } else {
                Fail("header type is title, footer or section: " + type);
            }
            m_e.ballotHeaders.push_back(std::move(header));
        }
    }

    // ---- screen texts and the report script -----------------------------

    void ScreenTexts() {
        const json& s = m_d.value("screenTexts", json::object());
        std::set<int> omit;
        // Omitted ids get no record at all, and an override for such an id has no effect.
        for (const json& id : s.value("omit", json::array()))
            omit.insert(id.get<int>());
        const json& overrides = s.value("overrides", json::object());
        for (const ScreenTextDefault& def : ScreenTextDefaults()) {
            if (omit.count(def.textId))
                continue;
            ScreenText screenText;
            screenText.textId = def.textId;
            // JSON object keys are strings, so the number is turned into text to find its
            // override.
            const std::string key = std::to_string(def.textId);
            screenText.texts = PerLanguage(0, false, [&](const Language& lang) {
                std::string shown;
                if (overrides.contains(key)) {
                    // An override replaces the wording only; the look still comes from the
                    // default, so size and alignment stay those of the text's place on the screen.
                    shown = Localized(overrides[key], lang);
                } else {
                    // The defaults come as four columns; a language other than es, fr or pt takes
                    // column 0.
                    int index = lang.code == "es" ? 1 : lang.code == "fr" ? 2 : lang.code == "pt" ? 3 : 0;
                    shown = def.text[index];
                }
                // The language button shows the language's own name.
                if (def.textId == 60 && !overrides.contains(key))
                    return ScreenTextIn(def.look, Cp1252ToUtf8(lang.description));
                return ScreenTextIn(def.look, shown);
            });
            m_e.screenTexts.push_back(std::move(screenText));
        }
    }

    void ReportScript() {
        const json& r = m_d.value("reportScript", json::object());
        // A given text is stored as the whole script, and size and seed are then ignored.
        if (r.contains("text")) {
            m_e.reportScript = Ansi(r["text"].get<std::string>());
            return;
        }
        std::size_t size = r.value("size", static_cast<std::size_t>(2048));
        std::uint32_t state = r.value("seed", 1u);
        m_e.reportScript.resize(size);
        for (auto& byte : m_e.reportScript) {
            // Fills the script with repeatable bytes: the same seed and size give the same
            // content, in unsigned arithmetic that wraps.
            state = state * 1664525u + 1013904223u;
            // The top eight bits are used because the low bits of such a generator repeat after
            // short cycles.
            byte = static_cast<char>(state >> 24);
        }
    }

    // ---- the "generate" section ------------------------------------------

    void Generate();

    const json& m_d;
    Election m_e;
    bool m_audio = false;
    // Read by Clip only while m_audio is set.
    ClipFormat m_clip;
    json m_title;
    json m_date;
    // Holds only parties that have a code; others can be named by number.
    std::map<std::string, std::int32_t> m_partyByCode;
    std::map<std::int32_t, json> m_partyTexts;
    // Filled by Districts() and used by PrecinctsOf to match precincts to districts and to check
    // ids.
    std::map<std::int32_t, std::int32_t> m_precinctDistrict;
    // Only the keys are used after Contests() has filled it, to tell whether a contest exists.
    std::map<std::int32_t, std::int32_t> m_contestSequence;
    // These four arrays are what the later steps read in place of the description's own sections.
    json m_districts = json::array();
    json m_contests = json::array();
    json m_ballots = json::array();
    json m_headers = json::array();
};

// Generate() draws an index below 30 for this list and the next, so a change in the length of
// either must be made there too.
const char* const kFirstNames[] = {
    "Maria", "James", "Aisha", "Robert", "Linh", "Patricia", "Carlos", "Jennifer", "Michael", "Sofia",
    "David", "Grace", "Daniel", "Fatima", "Thomas", "Elena", "Joseph", "Hannah", "Samuel", "Rosa",
    "Kevin", "Naomi", "Anthony", "Mei", "Brian", "Olivia", "Luis", "Ruth", "Marcus", "Ingrid",
};
const char* const kLastNames[] = {
    "Alvarez", "Johnson", "Okafor", "Nguyen", "Smith", "Garcia", "Kowalski", "Brown", "Haddad", "Miller",
    "Rossi", "Chen", "Davis", "Martinez", "O'Brien", "Wilson", "Petrov", "Anderson", "Silva", "Taylor",
    "Moreau", "Thompson", "Yamamoto", "White", "Lopez", "Harris", "Schmidt", "Clark", "Novak", "Lewis",
};
// Generated offices in the generator's four languages (en, es, fr, pt):
// "{n}" is a seat number, "{district}" the district's name.
struct OfficeName {
    const char* text[4];
};
// The order must match the columns of the OfficeName tables, as OfficeTitle pairs the two by
// index.
const char* const kLanguageCodes[] = {"en", "es", "fr", "pt"};
// Generate() steps through this table with % 10 and through the district table with % 8; both
// numbers are written out there and must follow the tables' lengths.
const OfficeName kCountywideOffices[] = {
    {{"County Commissioner, At Large", "Comisionado del Condado, General", "Commissaire du comté, au scrutin général", "Comissário do Condado, Geral"}},
    {{"Judge of the Superior Court, Seat {n}", "Juez del Tribunal Superior, Puesto {n}", "Juge de la Cour supérieure, siège {n}", "Juiz do Tribunal Superior, Cadeira {n}"}},
    {{"County Sheriff", "Alguacil del Condado", "Shérif du comté", "Xerife do Condado"}},
    {{"County Treasurer", "Tesorero del Condado", "Trésorier du comté", "Tesoureiro do Condado"}},
    {{"County Clerk and Recorder", "Secretario y Registrador del Condado", "Greffier et archiviste du comté", "Escrivão e Registrador do Condado"}},
    {{"County Assessor", "Tasador del Condado", "Évaluateur du comté", "Avaliador do Condado"}},
    {{"District Attorney", "Fiscal de Distrito", "Procureur de district", "Promotor de Justiça Distrital"}},
    {{"Community College Trustee, Seat {n}", "Consejero del Colegio Comunitario, Puesto {n}", "Administrateur du collège communautaire, siège {n}", "Curador da Faculdade Comunitária, Cadeira {n}"}},
    {{"Soil and Water Conservation Supervisor", "Supervisor de Conservación de Suelos y Aguas", "Superviseur de la conservation des sols et de l'eau", "Supervisor de Conservação do Solo e da Água"}},
    {{"Hospital District Director, Seat {n}", "Director del Distrito Hospitalario, Puesto {n}", "Directeur du district hospitalier, siège {n}", "Diretor do Distrito Hospitalar, Cadeira {n}"}},
};
const OfficeName kDistrictOffices[] = {
    {{"City Council, {district}", "Concejo Municipal, {district}", "Conseil municipal, {district}", "Câmara Municipal, {district}"}},
    {{"Board of Education, {district}", "Junta de Educación, {district}", "Conseil scolaire, {district}", "Conselho de Educação, {district}"}},
    {{"Water District Director, {district}", "Director del Distrito de Agua, {district}", "Directeur du district des eaux, {district}", "Diretor do Distrito de Águas, {district}"}},
    {{"Fire Protection District Director, {district}", "Director del Distrito de Bomberos, {district}", "Directeur du district de protection incendie, {district}", "Diretor do Distrito de Proteção contra Incêndios, {district}"}},
    {{"Parks and Recreation Commissioner, {district}", "Comisionado de Parques y Recreación, {district}", "Commissaire aux parcs et loisirs, {district}", "Comissário de Parques e Recreação, {district}"}},
    {{"Library Board Trustee, {district}", "Consejero de la Junta de Bibliotecas, {district}", "Administrateur du conseil des bibliothèques, {district}", "Curador do Conselho de Bibliotecas, {district}"}},
    {{"Transit Authority Director, {district}", "Director de la Autoridad de Tránsito, {district}", "Directeur de l'autorité des transports, {district}", "Diretor da Autoridade de Trânsito, {district}"}},
    {{"Constable, {district}", "Alguacil de Paz, {district}", "Connétable, {district}", "Oficial de Justiça, {district}"}},
};
const OfficeName kDistrictWord = {{"District {n}", "Distrito {n}", "District {n}", "Distrito {n}"}};
const OfficeName kSeatWord = {{", Seat {n}", ", Puesto {n}", ", siège {n}", ", Cadeira {n}"}};
const OfficeName kMeasureWord = {{"Measure {n}", "Medida {n}", "Mesure {n}", "Medida {n}"}};

// The name in every language, "{n}" and "{district}" filled in.
nlohmann::json OfficeTitle(const OfficeName& office, const std::string& n, const OfficeName* district = nullptr,
                           const std::string& districtNumber = "", const OfficeName* suffix = nullptr,
                           const std::string& suffixNumber = "") {
    // All four languages are filled in whatever the election uses, and Localized later picks the
    // ones it needs.
    nlohmann::json title = nlohmann::json::object();
    for (int l = 0; l < 4; ++l) {
        std::string text = ReplaceAll(office.text[l], "{n}", n);
        if (district)
            text = ReplaceAll(text, "{district}", ReplaceAll(district->text[l], "{n}", districtNumber));
        if (suffix)
            text += ReplaceAll(suffix->text[l], "{n}", suffixNumber);
        title[kLanguageCodes[l]] = text;
    }
    return title;
}

void Builder::Generate() {
    // Explicit items first; the generated ones follow them.
    m_districts = m_d.value("districts", json::array());
    m_contests = m_d.value("contests", json::array());
    m_ballots = m_d.value("ballots", json::array());
    m_headers = m_d.value("headers", json::array());
    // The explicit items are already copied, so a description without this section still builds
    // from them.
    if (!m_d.contains("generate"))
        return;
    const json& g = m_d["generate"];
    std::uint32_t state = g.value("seed", 1u);
    auto next = [&](std::uint32_t range) {
        // A seeded generator whose calls depend on one another: one more or one fewer draw changes
        // the names and candidate counts that follow.
        state = state * 1664525u + 1013904223u;
        // Drops the eight weakest bits before the remainder is taken. The range must not be 0.
        return (state >> 8) % range;
    };
    auto personName = [&]() {
        return std::string(kFirstNames[next(30)]) + " " + kLastNames[next(30)];
    };
    std::vector<std::string> partyCodes;
    for (const json& p : m_d.value("parties", json::array()))
        if (p.contains("code"))
            partyCodes.push_back(p["code"].get<std::string>());

    const int districts = g.value("districts", 10);
    const int perDistrict = g.value("precinctsPerDistrict", 100);
    const int firstDistrictId = g.value("firstDistrictId", 1);
    const int firstPrecinctId = g.value("firstPrecinctId", 1001);
    // Counts on across districts: with 100 precincts each and 1001 as the first, the second
    // district starts at 1101.
    int precinctId = firstPrecinctId;
    for (int d = 0; d < districts; ++d) {
        // Ids start at firstDistrictId, but the names count from 1, in step with the district
        // numbers in the contest titles.
        json district = {{"id", firstDistrictId + d}, {"name", "District " + std::to_string(d + 1)}};
        json precincts = json::array();
        for (int p = 0; p < perDistrict; ++p, ++precinctId)
            precincts.push_back({{"id", precinctId}, {"name", "Precinct " + std::to_string(precinctId)}});
        district["precincts"] = std::move(precincts);
        m_districts.push_back(std::move(district));
    }

    const int countywide = g.value("countywideContests", 40);
    const int perDistrictContests = g.value("contestsPerDistrict", 16);
    const int minCandidates = g.value("minCandidates", 2);
    const int maxCandidates = g.value("maxCandidates", 6);
    const int questionEvery = g.value("questionEvery", 8);
    const int voteForTwoEvery = g.value("voteForTwoEvery", 5);
    const int writeInEvery = g.value("writeInEvery", 3);
    // Must be chosen clear of the explicit contests' ids, as Contests() refuses an id given twice.
    int contestId = g.value("firstContestId", 1);
    const json translations = g.value("questionText", json("Shall the measure be adopted?"));

    auto makeContest = [&](const json& title, int serial) {
        json c = {{"id", contestId++}};
        // With 8, the contests with serials 7, 15, 23 become questions; 0 turns questions off. A
        // question returns before any draw, so it takes nothing from the random sequence.
        if (questionEvery > 0 && serial % questionEvery == questionEvery - 1) {
            c["kind"] = "question";
            // contestId has already moved on in the line that made c, so one less is this
            // contest's own id and the measure's number.
            c["title"] = OfficeTitle(kMeasureWord, std::to_string(contestId - 1));
            c["body"] = translations;
            return c;
        }
        c["title"] = title;
        // With 5, the serials 4, 9 and 14 allow two votes. Write-ins below use the remainder 0, so
        // with 3 they fall on 0, 3 and 6.
        int voteFor = (voteForTwoEvery > 0 && serial % voteForTwoEvery == voteForTwoEvery - 1) ? 2 : 1;
        c["voteFor"] = voteFor;
        c["writeIns"] = writeInEvery > 0 && serial % writeInEvery == 0;
        // Draws from the minimum to the maximum, both included: 2 and 6 give a range of 5 and so 2
        // to 6 candidates. The maximum must not lie below the minimum.
        int candidates = minCandidates + static_cast<int>(next(static_cast<std::uint32_t>(maxCandidates - minCandidates + 1)));
        // Keeps a real choice by having at least one candidate more than votes; a contest for two
        // gets three even when two were drawn or the maximum is lower.
        candidates = std::max(candidates, voteFor + 1);
        json choices = json::array();
        for (int k = 0; k < candidates; ++k) {
            json choice = {{"name", personName()}};
            if (!partyCodes.empty())
                choice["party"] = partyCodes[static_cast<std::size_t>(k) % partyCodes.size()];
            choices.push_back(std::move(choice));
        }
        c["choices"] = std::move(choices);
        return c;
    };

    std::vector<int> countywideIds;
    for (int i = 0; i < countywide; ++i) {
        // After ten contests the offices repeat with the next seat: i = 11 is "Judge of the
        // Superior Court, Seat 2". The title is discarded when makeContest turns the serial into a
        // question.
        json c = makeContest(OfficeTitle(kCountywideOffices[i % 10], std::to_string(i / 10 + 1)), i);
        countywideIds.push_back(c["id"].get<int>());
        m_contests.push_back(std::move(c));
    }
    if (g.value("sectionHeaders", true) && !countywideIds.empty()) {
        int headerId = g.value("firstHeaderId", 100);
        // The header spans the first to the last countywide contest. Generated ballots begin with
        // these contests in this order, so on them both ends have fixed positions, 0 and 39 for 40
        // contests.
        m_headers.push_back({{"id", headerId++}, {"type", "section"}, {"from", countywideIds.front()},
                             {"to", countywideIds.back()},
                             {"text", {{"en", "County Offices"}, {"es", "Cargos del condado"}, {"fr", "Fonctions du comté"}, {"pt", "Cargos do condado"}}}});
    }
    for (int d = 0; d < districts; ++d) {
        std::vector<int> ids;
        const std::string district = std::to_string(d + 1);
        for (int i = 0; i < perDistrictContests; ++i) {
            // The serial restarts in each district, so questions and write-ins fall on the same
            // places everywhere. From the ninth contest on, the offices repeat and a seat number
            // is added, beginning with Seat 2.
            json c = makeContest(OfficeTitle(kDistrictOffices[i % 8], "", &kDistrictWord, district,
                                             i >= 8 ? &kSeatWord : nullptr, std::to_string(i / 8 + 1)),
                                 i);
            ids.push_back(c["id"].get<int>());
            m_contests.push_back(std::move(c));
        }
        // Countywide contests first, then the district's own; the section header's range relies on
        // this order.
        json contests = countywideIds;
        for (int id : ids)
            contests.push_back(id);
        // One ballot per district, limited to that district's precincts. It rotates by the
        // district's index, so the first keeps the original order and the third starts with the
        // third candidate where there are at least three.
        m_ballots.push_back({{"id", g.value("firstBallotId", 1) + d},
                             {"contests", std::move(contests)},
                             {"districts", json::array({firstDistrictId + d})},
                             {"rotate", d}});
    }
}

}  // namespace

Election ElectionFromJson(const nlohmann::json& description) {
    try {
        // The Builder lives only for this statement, and the description it refers to outlives it.
        return Builder(description).Build();
    } catch (const nlohmann::json::exception& e) {
        // Missing keys and wrong types found by the JSON library are turned into the same
        // exception type that Fail throws, so callers can handle both in one place. Fail's own
        // exceptions pass through unchanged.
        throw std::invalid_argument(std::string("election description: ") + e.what());
    }
}

Election LoadDescription(const std::string& path) {
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    nlohmann::json description;
    try {
        description = nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        // A syntax error is reported with the file's path. Errors in the content come from the
        // call below, outside this try, and carry only their own text.
        throw std::invalid_argument(path + ": " + e.what());
    }
    return ElectionFromJson(description);
}

}  // namespace electiongen
