/*
 * Streams id keys as consecutive values; a triple writes its pair first, so it begins with the
 * pair's bytes.
 */
#include "election/Id.h"

#include "reporting/stream/DownloadArchive.h"

void CIdPair::Write(CDownloadArchive& archive) const {
    archive << first.GetValue() << second.GetValue();
}

void CIdTriple::Write(CDownloadArchive& archive) const {
    pair.Write(archive);
    archive << third.GetValue();
}
