#include "cardprog/data/VoterCard.h"

#include <algorithm>
#include <cstring>

#include "cardprog/data/CardData.h"
#include "platform/Registry.h"

CVoterCardRecord MakeVoterCard(std::int32_t electionNumber, const CPrecinctRecord& precinct,
                               const CPartyRecord& party, bool visuallyImpaired) {
    CVoterCardRecord card;
    card.m_type = visuallyImpaired ? 0x21 : 0x01;
    card.m_pin = kVoterCardPin;
    card.m_byAccLevel = 0;
    std::memcpy(card.m_id, "Disabled", 8);
    card.m_reserved = electionNumber;
    card.m_party = party.m_id;
    card.m_level1 = precinct.m_level1;
    card.m_level2 = precinct.m_level2;
    card.m_level3 = -1;
    return card;
}

bool IsVoterOrBlankCard(std::int32_t type) {
    const std::int32_t kind = type & 0x0F;
    return kind == 0 || kind == 1;
}

int ScaledReaderPause(int milliseconds) {
    DWORD percent = 100;
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Quorvane\\Marvessa", KEY_READ, &key) ==
        ERROR_SUCCESS) {
        DWORD value = 0;
        DWORD type = 0;
        DWORD size = sizeof value;
        if (RegQueryValueEx(key, "ReaderTimePercent", &type, reinterpret_cast<std::uint8_t*>(&value),
                            &size) == ERROR_SUCCESS &&
            type == REG_DWORD && size == sizeof value)
            percent = std::clamp<DWORD>(value, 1, 100);
        RegCloseKey(key);
    }
    return static_cast<int>(static_cast<long long>(milliseconds) * percent / 100);
}
