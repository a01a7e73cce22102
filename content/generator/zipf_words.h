#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <random>
#include <vector>

// The UTF-8 bytes of a text, counted without converting it (the texts made
// here hold no lone surrogates).
qint64 utf8Size(QStringView s);

// The words of the large benchmark database, drawn like those of a real
// library so that the search meets realistic frequencies:
// - a vocabulary of made-up forms (60,000 per language) in the language's
//   alphabet, with letter frequencies and word lengths near real ones, whose
//   ranks follow a Zipf-Mandelbrot law (the most frequent forms are short);
// - the language's real stop words, ranked by usual frequency, making about
//   a third of the running words;
// - Arabic text with the vowel marks on request (the folded index text has
//   none, the shown text has them);
// - rare forms, distinct from every other word, that the caller places in
//   one or two records.
// Everything comes from the generator passed in, so one seed gives one text.
class ZipfWords
{
public:
    enum class Script { Persian, Arabic, Latin };

    ZipfWords(std::mt19937_64 &rng, Script script, const QString &languageCode, int forms = 60000);

    // Words separated by single spaces, ending with a full stop.
    QString sentence(std::mt19937_64 &rng, bool vowelled = false) const;
    // About `bytes` UTF-8 bytes of paragraphs (3 to 8 sentences each,
    // separated by an empty line); `size`, when given, receives the text's
    // exact UTF-8 size, counted from the words' sizes as they are appended.
    QString text(std::mt19937_64 &rng, qint64 bytes, bool vowelled = false, qint64 *size = nullptr) const;

    // `count` new forms of 8 to 11 letters found nowhere else.
    QStringList rareForms(std::mt19937_64 &rng, int count) const;

    int formCount() const { return int(m_forms.size()); }

private:
    // Draws an index with given weights: the cumulative weights, and for
    // each of 65,536 equal slices of [0, 1) the first index it can give, so
    // a draw searches a few neighbours instead of the whole list.
    class Ranks
    {
    public:
        Ranks() = default;
        explicit Ranks(const std::vector<double> &weights);
        int draw(std::mt19937_64 &rng) const;
        // The index a draw of `u` in [0, 1) gives.
        int pick(double u) const;
        // pick() for `n` numbers at once: the lookups of one do not wait for
        // those of the one before (the tables do not fit the cache).
        void pick(const double *u, int *index, int n) const;

    private:
        std::vector<double> m_cdf;
        std::vector<int> m_slice;
    };

    QString randomForm(std::mt19937_64 &rng, int length) const;
    QString vowel(std::mt19937_64 &rng, const QString &plain) const;
    // Appends a sentence and returns its UTF-8 size.
    qint64 appendSentence(QString &out, std::mt19937_64 &rng, bool vowelled) const;

    Script m_script;
    QString m_letters; // weighted: a letter appears as often as it is common
    QStringList m_forms, m_formsVowelled;
    QStringList m_stop, m_stopVowelled;
    // Stop words first, then the forms, drawn as one list, kept one after
    // another in one buffer, so that the frequent words, drawn most, lie
    // together in memory; a word's place, length and UTF-8 size are read in
    // one go.
    struct Flat
    {
        struct Word
        {
            qint32 start;
            quint16 length;
            quint16 bytes;
        };
        QString text;
        std::vector<Word> words;
        explicit Flat(const QStringList &list = {});
    };
    Flat m_words, m_wordsVowelled;
    Ranks m_ranks;
};
