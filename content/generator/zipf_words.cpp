#include "zipf_words.h"

#include "helper/stop_words_arabic.h"
#include "helper/stop_words_english.h"
#include "helper/stop_words_persian.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A double in [0, 1) from the generator's bits, the same on every platform.
double unit(std::mt19937_64 &rng)
{
    return double(rng() >> 11) * 0x1.0p-53;
}

int below(std::mt19937_64 &rng, int n)
{
    return int(unit(rng) * n);
}

// Each letter repeated about as often as it is used in the language.
const char16_t *lettersOf(ZipfWords::Script script)
{
    switch (script) {
    case ZipfWords::Script::Persian:
        return u"اااااااااییییییرررررددددددنننننممممموووووووههههتتتتببببسسسللللکککششززگگففععخقجپحچصطذثضظغژآ";
    case ZipfWords::Script::Arabic:
        return u"اااااااااللللللليييييممممموووووننننننهههررررتتتتبببعععففقققددسسككحجإأشصذخثضطظغءزآ";
    case ZipfWords::Script::Latin:
        break;
    }
    return u"eeeeeeeeeeeettttttttaaaaaaaaooooooooiiiiiiinnnnnnnsssssshhhhhhrrrrrrddddlllllcccuuummmwwffggyypp"
           u"bbvkjxqz";
}

// The most frequent stop words first, as they run in ordinary prose; the
// rest of each list follows in a fixed order.
QStringList headOf(const QString &code)
{
    if (code == u"fa")
        return {QStringLiteral("و"), QStringLiteral("در"), QStringLiteral("به"), QStringLiteral("از"),
            QStringLiteral("که"), QStringLiteral("این"), QStringLiteral("را"), QStringLiteral("با"),
            QStringLiteral("است"), QStringLiteral("آن"), QStringLiteral("برای"), QStringLiteral("یک"),
            QStringLiteral("خود"), QStringLiteral("تا"), QStringLiteral("بر"), QStringLiteral("هم")};
    if (code == u"ar")
        return {QStringLiteral("في"), QStringLiteral("من"), QStringLiteral("على"), QStringLiteral("و"),
            QStringLiteral("إلى"), QStringLiteral("أن"), QStringLiteral("عن"), QStringLiteral("ما"),
            QStringLiteral("لا"), QStringLiteral("هذا"), QStringLiteral("التي"), QStringLiteral("الذي"),
            QStringLiteral("كان"), QStringLiteral("قد"), QStringLiteral("هو"), QStringLiteral("ثم")};
    return {QStringLiteral("the"), QStringLiteral("of"), QStringLiteral("and"), QStringLiteral("to"),
        QStringLiteral("a"), QStringLiteral("in"), QStringLiteral("for"), QStringLiteral("with"),
        QStringLiteral("as"), QStringLiteral("on"), QStringLiteral("by"), QStringLiteral("from"),
        QStringLiteral("at"), QStringLiteral("or"), QStringLiteral("but"), QStringLiteral("not")};
}

const QSet<QString> &stopSetOf(const QString &code)
{
    if (code == u"fa")
        return PersianStopWords::words();
    if (code == u"ar")
        return ArabicStopWords::words();
    return EnglishStopWords::words();
}

// Weights 1 / (rank + shift)^power for ranks 1 to n.
std::vector<double> zipfWeights(qsizetype n, double shift, double power)
{
    std::vector<double> w(static_cast<size_t>(n));
    for (qsizetype r = 0; r < n; ++r)
        w[size_t(r)] = 1.0 / std::pow(double(r + 1) + shift, power);
    return w;
}

constexpr int kSlices = 1 << 16;
constexpr int kMaxBatch = 18; // the most words in a sentence

} // namespace

qint64 utf8Size(QStringView s)
{
    qint64 n = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < s.size() && QChar::isLowSurrogate(s.at(i + 1).unicode())) {
            n += 4;
            ++i;
        } else {
            n += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        }
    }
    return n;
}

namespace {

constexpr char16_t kFatha = 0x064E, kDamma = 0x064F, kKasra = 0x0650, kShadda = 0x0651, kSukun = 0x0652,
                   kDammatan = 0x064C;

} // namespace

ZipfWords::Ranks::Ranks(const std::vector<double> &weights)
{
    double sum = 0;
    for (double w : weights)
        m_cdf.push_back(sum += w);
    for (double &c : m_cdf)
        c /= sum;
    m_slice.resize(kSlices + 1);
    size_t i = 0;
    for (int k = 0; k <= kSlices; ++k) {
        while (i + 1 < m_cdf.size() && m_cdf[i] <= double(k) / kSlices)
            ++i;
        m_slice[size_t(k)] = int(i);
    }
}

int ZipfWords::Ranks::draw(std::mt19937_64 &rng) const
{
    return pick(unit(rng));
}

int ZipfWords::Ranks::pick(double u) const
{
    int index;
    pick(&u, &index, 1);
    return index;
}

// The first index whose cumulative weight exceeds u (the last index if none
// does) lies between the first index of u's slice and that of the next
// slice: most slices of the frequent words hold one index, the others a
// few, searched without branches. The slices of all the numbers are read
// first, so that their cache misses overlap.
void ZipfWords::Ranks::pick(const double *u, int *index, int n) const
{
    if (n > kMaxBatch) {
        pick(u + kMaxBatch, index + kMaxBatch, n - kMaxBatch);
        n = kMaxBatch;
    }
    int count[kMaxBatch];
    for (int j = 0; j < n; ++j) {
        const size_t k = size_t(u[j] * kSlices);
        index[j] = m_slice[k];
        count[j] = m_slice[k + 1] - index[j];
    }
    for (int j = 0; j < n; ++j) {
        const double *base = m_cdf.data() + index[j];
        int left = count[j];
        if (left == 0)
            continue;
        while (left > 1) {
            const int half = left / 2;
            base = base[half] <= u[j] ? base + half : base;
            left -= half;
        }
        index[j] = int(base - m_cdf.data()) + (*base <= u[j] ? 1 : 0);
    }
}

ZipfWords::ZipfWords(std::mt19937_64 &rng, Script script, const QString &languageCode, int forms)
    : m_script(script), m_letters(QString::fromUtf16(lettersOf(script)))
{
    // Word lengths 2 to 12, most often 5.
    const Ranks lengths({3, 8, 14, 17, 16, 14, 10, 7, 5, 3, 2});

    const QSet<QString> &stop = stopSetOf(languageCode);
    QSet<QString> seen;
    struct Ranked
    {
        double key;
        QString form;
    };
    std::vector<Ranked> ranked;
    ranked.reserve(size_t(forms));
    while (int(ranked.size()) < forms) {
        const int length = 2 + lengths.draw(rng);
        const QString form = randomForm(rng, length);
        if (stop.contains(form) || seen.contains(form))
            continue;
        seen.insert(form);
        // Shorter forms take the frequent ranks, with some overlap.
        ranked.push_back({length + 3 * unit(rng), form});
    }
    std::stable_sort(
        ranked.begin(), ranked.end(), [](const Ranked &a, const Ranked &b) { return a.key < b.key; });
    for (const Ranked &r : ranked) {
        m_forms << r.form;
        m_formsVowelled << vowel(rng, r.form);
    }

    for (const QString &w : headOf(languageCode))
        if (stop.contains(w))
            m_stop << w;
    QStringList rest;
    for (const QString &w : stop)
        if (!m_stop.contains(w))
            rest << w;
    rest.sort();
    m_stop += rest;
    for (const QString &w : m_stop)
        m_stopVowelled << vowel(rng, w);

    // One draw per word: the stop words take their share of the running
    // words, the forms the rest.
    const double stopShare = script == Script::Latin ? 0.42 : 0.35;
    std::vector<double> weights = zipfWeights(m_stop.size(), 0.0, 1.1);
    const std::vector<double> formWeights = zipfWeights(m_forms.size(), 2.7, 1.0);
    double stopSum = 0, formSum = 0;
    for (double w : weights)
        stopSum += w;
    for (double w : formWeights)
        formSum += w;
    for (double &w : weights)
        w *= stopShare / stopSum;
    for (double w : formWeights)
        weights.push_back(w * (1 - stopShare) / formSum);
    m_ranks = Ranks(weights);
    m_words = Flat(m_stop + m_forms);
    m_wordsVowelled = Flat(m_stopVowelled + m_formsVowelled);
}

ZipfWords::Flat::Flat(const QStringList &list)
{
    words.reserve(size_t(list.size()));
    for (const QString &w : list) {
        words.push_back({qint32(text.size()), quint16(w.size()), quint16(utf8Size(w))});
        text += w;
    }
}

QString ZipfWords::randomForm(std::mt19937_64 &rng, int length) const
{
    QString w;
    w.reserve(length);
    for (int i = 0; i < length; ++i)
        w += m_letters.at(below(rng, int(m_letters.size())));
    // Arabic nouns often end in teh marbuta.
    if (m_script == Script::Arabic && length > 3 && unit(rng) < 0.12)
        w[length - 1] = QChar(0x0629);
    return w;
}

// Marks on every letter but the last (its case ending is chosen where the
// word is used); none after an alef.
QString ZipfWords::vowel(std::mt19937_64 &rng, const QString &plain) const
{
    if (m_script != Script::Arabic)
        return plain;
    QString out;
    out.reserve(plain.size() * 2);
    for (qsizetype i = 0; i < plain.size(); ++i) {
        out += plain.at(i);
        if (i + 1 == plain.size() || plain.at(i) == u'ا')
            continue;
        const double u = unit(rng);
        if (u < 0.55)
            out += QChar(kFatha);
        else if (u < 0.72)
            out += QChar(kKasra);
        else if (u < 0.85)
            out += QChar(kDamma);
        else if (u < 0.95)
            out += QChar(kSukun);
        else
            out += QString(QChar(kShadda)) + QChar(kFatha);
    }
    return out;
}

qint64 ZipfWords::appendSentence(QString &out, std::mt19937_64 &rng, bool vowelled) const
{
    static const char16_t endings[] = {kDamma, kFatha, kKasra, kDammatan, kSukun};
    const bool marks = vowelled && m_script == Script::Arabic;
    const Flat &flat = marks ? m_wordsVowelled : m_words;
    // The generator's numbers are taken in the order the words use them
    // (a word, then its case ending), then the words are looked up together.
    const int count = 6 + below(rng, 13);
    double u[kMaxBatch];
    int ending[kMaxBatch];
    for (int j = 0; j < count; ++j) {
        u[j] = unit(rng);
        if (marks)
            ending[j] = below(rng, 5);
    }
    int index[kMaxBatch];
    m_ranks.pick(u, index, count);

    // Each word is followed by its case ending (a two-byte mark) and a space
    // or, for the last, the full stop (one byte).
    const char16_t *text = reinterpret_cast<const char16_t *>(flat.text.constData());
    qsizetype length = 0;
    qint64 size = 0;
    for (int j = 0; j < count; ++j) {
        const Flat::Word &w = flat.words[size_t(index[j])];
        __builtin_prefetch(text + w.start);
        length += w.length + (marks ? 2 : 1);
        size += w.bytes + (marks ? 3 : 1);
    }
    const qsizetype at = out.size();
    out.resize(at + length);
    char16_t *p = reinterpret_cast<char16_t *>(out.data()) + at;
    for (int j = 0; j < count; ++j) {
        const Flat::Word &w = flat.words[size_t(index[j])];
        std::memcpy(p, text + w.start, w.length * sizeof(char16_t));
        p += w.length;
        if (marks)
            *p++ = endings[ending[j]];
        *p++ = j + 1 < count ? u' ' : u'.';
    }
    return size;
}

QString ZipfWords::sentence(std::mt19937_64 &rng, bool vowelled) const
{
    QString s;
    appendSentence(s, rng, vowelled);
    return s;
}

QString ZipfWords::text(std::mt19937_64 &rng, qint64 bytes, bool vowelled, qint64 *size) const
{
    QString t;
    t.reserve(qsizetype(bytes * (m_script == Script::Latin ? 1.05 : 0.6)));
    qint64 made = 0;
    while (made < bytes) {
        for (int n = 3 + below(rng, 6); n > 0; --n) {
            made += appendSentence(t, rng, vowelled);
            if (n > 1) {
                t += u' ';
                ++made;
            }
        }
        made += 2;
        t += QStringLiteral("\n\n");
    }
    if (size)
        *size = made;
    return t;
}

QStringList ZipfWords::rareForms(std::mt19937_64 &rng, int count) const
{
    const QSet<QString> known(m_forms.cbegin(), m_forms.cend());
    QSet<QString> made;
    QStringList out;
    while (out.size() < count) {
        const QString form = randomForm(rng, 8 + below(rng, 4));
        if (known.contains(form) || made.contains(form))
            continue;
        made.insert(form);
        out << form;
    }
    return out;
}
