#include "zipf_words.h"

#include "helper/stop_words_arabic.h"
#include "helper/stop_words_english.h"
#include "helper/stop_words_persian.h"

#include <QSet>
#include <algorithm>
#include <cmath>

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
    const double u = unit(rng);
    const int k = int(u * kSlices);
    const auto first = m_cdf.begin() + m_slice[size_t(k)];
    const auto last
        = m_cdf.begin() + std::min<qsizetype>(m_slice[size_t(k) + 1] + 1, qsizetype(m_cdf.size()));
    const auto it = std::upper_bound(first, last, u);
    return int(std::min<std::ptrdiff_t>(it - m_cdf.begin(), std::ptrdiff_t(m_cdf.size()) - 1));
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

ZipfWords::Flat::Flat(const QStringList &words)
{
    start.reserve(size_t(words.size()) + 1);
    start.push_back(0);
    for (const QString &w : words) {
        text += w;
        start.push_back(text.size());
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

void ZipfWords::appendSentence(QString &out, std::mt19937_64 &rng, bool vowelled) const
{
    static const char16_t endings[] = {kDamma, kFatha, kKasra, kDammatan, kSukun};
    const bool marks = vowelled && m_script == Script::Arabic;
    for (int n = 6 + below(rng, 13); n > 0; --n) {
        const int i = m_ranks.draw(rng);
        const QStringView word = (marks ? m_wordsVowelled : m_words).at(i);
        out.append(word.constData(), word.size());
        if (marks)
            out += QChar(endings[below(rng, 5)]);
        out += n > 1 ? u' ' : u'.';
    }
}

QString ZipfWords::sentence(std::mt19937_64 &rng, bool vowelled) const
{
    QString s;
    appendSentence(s, rng, vowelled);
    return s;
}

QString ZipfWords::text(std::mt19937_64 &rng, qint64 bytes, bool vowelled) const
{
    QString t;
    t.reserve(qsizetype(bytes * (m_script == Script::Latin ? 1.05 : 0.6)));
    qint64 made = 0;
    while (made < bytes) {
        const qsizetype start = t.size();
        for (int n = 3 + below(rng, 6); n > 0; --n) {
            if (t.size() > start)
                t += u' ';
            appendSentence(t, rng, vowelled);
        }
        made += utf8Size(QStringView(t).mid(start)) + 2;
        t += QStringLiteral("\n\n");
    }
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
