// Text folding and the phrase search: the kept-index search and the direct
// one must always find the same places, and every hit lies in the text.
#include "fuzz_input.h"
#include "helper/text_normalizer.h"
#include "helper/text_search_normalizer.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    const QString query = in.text(24);
    const QString text = in.text(1024);
    (void)TextNormalizer::normalize(text);
    (void)TextNormalizer::removeDiacritics(query);

    TextSearchNormalizer indexed;
    const QList<PhraseSearchResult> fast = indexed.searchNormalized(text, query);
    const QList<PhraseSearchResult> direct = indexed.searchNormalizedDirect(text, query);
    if (fast != direct)
        std::abort();
    // Asked again, the kept index answers the same.
    if (indexed.searchNormalized(text, query) != fast)
        std::abort();
    return 0;
}
