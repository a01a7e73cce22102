/*
 * Checks how a text and its annotations become a flat list of styled pieces: runs, line breaks,
 * anchors, images and link chips. The builder is tried through three entry points:
 * buildInlineSpan, buildTextSpans and buildTextSpansWithKeys. The AppUtils helpers are tested
 * apart: the style for one annotation type, the markers added for subjects and footnotes, and the
 * launching of links. Most builder tests pass their pieces through describe and compare short
 * strings, so one expected list shows order, ranges, styles and taps together.
 */
#include "helper/app_utils.h"
#include "helper/console_log.h"
#include "helper/styled_text_builder.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QtTest>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The container and variant roles are optional in StyleTheme, and all of them are set here;
// fallbackRoles takes two away again. With a body size of 14 the styles are expected to have a
// font size of 16.
StyleTheme theme()
{
    StyleTheme t;
    t.primary = QColor(0x10, 0x20, 0x30);
    t.onPrimary = Qt::white;
    t.primaryContainer = QColor(0xaa, 0xbb, 0xcc);
    t.onPrimaryContainer = QColor(0x01, 0x02, 0x03);
    t.secondary = QColor(0x40, 0x50, 0x60);
    t.onSecondary = Qt::white;
    t.secondaryContainer = QColor(0xdd, 0xee, 0xff);
    t.onSecondaryContainer = QColor(0x04, 0x05, 0x06);
    t.surface = QColor(0xfa, 0xfa, 0xfa);
    t.onSurface = QColor(0x11, 0x11, 0x11);
    t.surfaceVariant = QColor(0xe0, 0xe0, 0xe0);
    t.onSurfaceVariant = QColor(0x44, 0x44, 0x44);
    t.bodyMediumSize = 14;
    return t;
}

// Offset and length count UTF-16 units of the text. The Id is simply the offset, so two
// annotations made at the same place share it; a test that depends on Ids sets its own.
TextEntity entity(const QString &type, qint64 offset, qint64 length, std::optional<QString> url = std::nullopt,
                  qint64 entityId = 0)
{
    TextEntity e;
    e.Id = offset;
    e.EntityName = u"Post"_s;
    e.EntityId = entityId;
    e.Type = type;
    e.Offset = offset;
    e.Length = length;
    e.Url = std::move(url);
    return e;
}

// The match number travels in EntityId and is the index into the list of highlight keys:
// highlight(1, ...) leads to the anchor k1 when the keys are k0 and k1.
TextEntity highlight(int match, qint64 offset, qint64 length, bool current = false)
{
    TextEntity e = entity(current ? u"current_highlight"_s : u"highlight"_s, offset, length, std::nullopt, match);
    e.Id = -1;
    e.EntityName = u"search_highlight"_s;
    return e;
}

// A compact, comparable account of the pieces: runs by range with the
// styles that differ from the base, taps, anchors, line breaks and embeds.
QStringList describe(const QList<StyledPiece> &pieces)
{
    // Every style carries a colour, so a run is called coloured only when its colour differs from
    // this base. Bold, for example, sets the on-surface colour and shows no "colour".
    const TextStyle base = StyledTextBuilder::baseStyle(theme());
    QStringList out;
    for (const StyledPiece &p : pieces) {
        switch (p.kind) {
        case StyledPiece::Run: {
            QString s = u"run %1-%2"_s.arg(p.start).arg(p.end);
            if (p.style.weight == 700) s += u" bold"_s;
            // The style fields are optional, and an empty optional is not equal to true. An unset
            // flag and a false one therefore read the same here.
            if (p.style.italic == true) s += u" italic"_s;
            if (p.style.underline == true) s += u" underline"_s;
            // Only the presence of a background is told, not its colour or opacity; styleTable
            // compares those exactly.
            if (p.style.background) s += u" bg"_s;
            if (p.style.color != base.color) s += u" colour"_s;
            if (p.tap.kind == TapTarget::Link) s += u" tap:"_s + p.tap.url.value_or(u"<none>"_s);
            if (p.tap.kind == TapTarget::Footnote) s += u" footnote:"_s + QString::number(p.tap.footnote.number) + u'=' + p.tap.footnote.text;
            out << s;
            break;
        }
        case StyledPiece::LineBreak: out << u"br"_s; break;
        case StyledPiece::Anchor: out << u"anchor "_s + p.key; break;
        case StyledPiece::Image: out << u"image "_s + p.url.value_or(u"<none>"_s); break;
        case StyledPiece::LinkChip:
            out << u"chip "_s + p.url.value_or(u"<none>"_s) + u" tap:"_s + p.tap.url.value_or(u"<none>"_s);
            break;
        }
    }
    return out;
}

// Stands in for the browser or mail program: it is registered as the handler of a scheme and
// remembers the last address it was given.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QString opened;
public slots:
    // Called by name through the meta-object system, so it must remain a slot with a single QUrl
    // argument; renaming it means changing the name passed to setUrlHandler in launchUrl as well.
    void open(const QUrl &url) { opened = url.toString(); }
};

} // namespace

class TestStyledTextBuilder : public QObject
{
    Q_OBJECT

private slots:
    void inlineSpan_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<TextEntity>>("entities");
        QTest::addColumn<QStringList>("expected");
        const QStringList keys{u"k0"_s, u"k1"_s};

        // The newlines at 2, 5 and 6 belong to no run, which is why the ranges jump from 2 to 3
        // and from 5 to 7. The empty line gives a bare break and no empty run.
        QTest::newRow("no annotations: lines and bare breaks")
            << u"ab\ncd\n\ne"_s << QList<TextEntity>{}
            << QStringList{u"run 0-2"_s, u"br"_s, u"run 3-5"_s, u"br"_s, u"br"_s, u"run 7-8"_s};
        // Runs are cut at every start and end of an annotation, here 0, 5, 10 and 15, so that one
        // run has one style throughout.
        QTest::newRow("bold 0..10 with italic 5..15")
            << u"0123456789abcdefghij"_s
            << QList<TextEntity>{entity(u"bold"_s, 0, 10), entity(u"italic"_s, 5, 10)}
            << QStringList{u"run 0-5 bold"_s, u"run 5-10 bold italic"_s, u"run 10-15 italic"_s, u"run 15-20"_s};
        // The range 3 to 8 is split by the newline at 5. Both halves are styled, but the anchor is
        // placed just once, before the first, so that a key stays unique.
        QTest::newRow("highlight across a line break, one anchor")
            << u"ab cd\nef gh"_s << QList<TextEntity>{highlight(1, 3, 5, true)}
            << QStringList{u"run 0-3"_s, u"anchor k1"_s, u"run 3-5 bold bg colour"_s, u"br"_s, u"run 6-8 bold bg colour"_s, u"run 8-11"_s};
        // There are two keys, 0 and 1, so match 2 has none. It must still be styled, and the
        // lookup must not run past the list.
        QTest::newRow("highlight index beyond the keys: no anchor")
            << u"abc"_s << QList<TextEntity>{highlight(2, 0, 1)}
            << QStringList{u"run 0-1 underline bg colour"_s, u"run 1-3"_s};
        // The image takes the place of the text from 3 to 8. Two breaks follow although only one
        // newline stands at 8: an image with a newline after it gets a further break. The next row
        // shows that nothing is added at the end of the text.
        QTest::newRow("image followed by a line break")
            << u"xx\n[img]\nyy"_s << QList<TextEntity>{entity(u"image"_s, 3, 5, u"http://p/a.png"_s)}
            << QStringList{u"run 0-2"_s, u"br"_s, u"image http://p/a.png"_s, u"br"_s, u"br"_s, u"run 9-11"_s};
        QTest::newRow("image at the end, no line break after")
            << u"xx\n[img]"_s << QList<TextEntity>{entity(u"image"_s, 3, 5)}
            << QStringList{u"run 0-2"_s, u"br"_s, u"image <none>"_s};
        // The chip comes before the image although the list names them the other way round. Its
        // own address is absent, while its tap has an empty one, hence nothing after "tap:". The
        // covered text 0 to 5 appears in no run.
        QTest::newRow("inlineframe without Url, then image at the same place")
            << u"frame text"_s
            << QList<TextEntity>{entity(u"image"_s, 0, 5, u"http://p/i.png"_s), entity(u"inlineframe"_s, 0, 5)}
            << QStringList{u"chip <none> tap:"_s, u"image http://p/i.png"_s, u"run 5-10"_s};
        // The bold range would end at 14 and is cut to 6. Annotations that start past the end, at
        // 50 and 60, leave no trace, not even an image.
        QTest::newRow("clamped beyond the text")
            << u"abcdef"_s
            << QList<TextEntity>{entity(u"bold"_s, 4, 10), entity(u"italic"_s, 50, 3), entity(u"image"_s, 60, 1)}
            << QStringList{u"run 0-4"_s, u"run 4-6 bold"_s};
        // A negative offset drops the whole annotation instead of trimming it: bold from -2 over 4
        // units does not make 0 to 2 bold.
        QTest::newRow("negative offset or length skipped")
            << u"abcdef"_s
            << QList<TextEntity>{entity(u"bold"_s, -2, 4), entity(u"italic"_s, 2, -1), entity(u"underline"_s, 1, 1)}
            << QStringList{u"run 0-1"_s, u"run 1-2 underline"_s, u"run 2-6"_s};
        // A run can hold one tap only. Both links cover 2 to 4, and the later one in the list gets
        // it.
        QTest::newRow("link tap, last link wins")
            << u"abcdef"_s
            << QList<TextEntity>{entity(u"link"_s, 0, 4, u"https://a"_s), entity(u"link"_s, 2, 4, u"https://b"_s)}
            << QStringList{u"run 0-2 underline colour tap:https://a"_s, u"run 2-4 underline colour tap:https://b"_s,
                           u"run 4-6 underline colour tap:https://b"_s};
        // Offset + Length passes the largest qint64: the range still ends at
        // the text's end instead of wrapping to a negative cut.
        QTest::newRow("length up to the largest integer")
            << u"abcdef"_s
            << QList<TextEntity>{entity(u"bold"_s, 2, std::numeric_limits<qint64>::max()),
                                 entity(u"italic"_s, std::numeric_limits<qint64>::max(), 5)}
            << QStringList{u"run 0-2"_s, u"run 2-6 bold"_s};
        // The annotation styles nothing, but its offset still cuts the text at 1, so two plain
        // runs come out instead of one.
        QTest::newRow("zero-length annotation covers nothing")
            << u"abc"_s << QList<TextEntity>{entity(u"bold"_s, 1, 0)}
            << QStringList{u"run 0-1"_s, u"run 1-3"_s};
        // The emoji takes the units 1 and 2, so a length of 2 covers it whole and the next letter
        // is at 3.
        QTest::newRow("surrogate pair counts two")
            << u"a\U0001F600b"_s << QList<TextEntity>{entity(u"bold"_s, 1, 2)}
            << QStringList{u"run 0-1"_s, u"run 1-3 bold"_s, u"run 3-4"_s};
    }
    // describe leaves out the text of a run, so it is compared separately with the slice of the
    // source that the range names.
    void inlineSpan()
    {
        QFETCH(QString, text);
        QFETCH(QList<TextEntity>, entities);
        const auto pieces = StyledTextBuilder::buildInlineSpan(text, entities, theme(), QStringList{u"k0"_s, u"k1"_s});
        QTEST(describe(pieces), "expected");
        for (const StyledPiece &p : pieces)
            if (p.kind == StyledPiece::Run)
                QCOMPARE(p.text, text.mid(p.start, p.end - p.start));
    }

    // The keys are left out of the call. The highlight keeps its style, and only the anchor is
    // missing.
    void inlineWithoutKeysPlacesNoAnchor()
    {
        const auto pieces = StyledTextBuilder::buildInlineSpan(u"ab cd"_s, {highlight(0, 0, 2)}, theme());
        QCOMPARE(describe(pieces), (QStringList{u"run 0-2 underline bg colour"_s, u"run 2-5"_s}));
    }

    void mergedStyles()
    {
        // A later annotation wins for what it sets; the rest stays.
        const StyleTheme t = theme();
        // The ends at 1, 2 and 4 give three runs: code with link and bold, code with link, and
        // code alone.
        const auto pieces = StyledTextBuilder::buildTextSpans(
            u"abcd"_s, {entity(u"code"_s, 0, 4), entity(u"link"_s, 0, 2, u"https://x"_s), entity(u"bold"_s, 0, 1)}, t);
        QCOMPARE(pieces.size(), 3);
        const TextStyle first = pieces[0].style;
        // Comparing whole optionals also fails when the value is unset. Here underline can only
        // come from the link and the font family only from the code annotation, which shows that
        // bold did not wipe them.
        QCOMPARE(first.color, std::optional<QColor>(t.onSurface)); // bold sets on-surface last
        QCOMPARE(first.weight, std::optional<int>(700));
        QCOMPARE(first.underline, std::optional<bool>(true));
        QCOMPARE(first.fontFamily, std::optional<QString>(u"monospace"_s));
        QCOMPARE(first.fontSize, std::optional<double>(16.0));
        QCOMPARE(first.lineHeight, std::optional<double>(1.6));
        QCOMPARE(pieces[1].style.color, std::optional<QColor>(t.primary));
        // Opacity goes through float and the colour's integer storage and may come back slightly
        // off 0.5, so it is compared in whole percent.
        QCOMPARE(qRound(pieces[2].style.background->alphaF() * 100), 50);
        // Only the code annotation covers the last run, so the link's tap must have ended at 2.
        QCOMPARE(pieces[2].tap.kind, TapTarget::None);
    }

    // One row for each type with the full style expected of it. An invalid QColor stands for no
    // background and 0 for no weight, as the optionals cannot be left empty in these columns.
    void styleTable_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<int>("weight");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<bool>("underline");
        const StyleTheme t = theme();
        // Takes the colour by value, so the theme's own colour keeps its opacity.
        auto a = [](QColor c, double o) { c.setAlphaF(float(o)); return c; };
        QTest::newRow("bold") << u"bold"_s << t.onSurface << QColor() << 700 << false << false;
        QTest::newRow("italic") << u"italic"_s << t.onSurface << QColor() << 0 << true << false;
        QTest::newRow("underline") << u"underline"_s << t.onSurface << QColor() << 0 << false << true;
        QTest::newRow("code") << u"code"_s << t.onSurface << a(*t.surfaceVariant, 0.5) << 0 << false << false;
        QTest::newRow("link") << u"link"_s << t.primary << QColor() << 0 << false << true;
        QTest::newRow("blockquote") << u"blockquote"_s << *t.onSurfaceVariant << a(*t.surfaceVariant, 0.3) << 0 << true << false;
        QTest::newRow("subject") << u"subject"_s << t.primary << a(*t.primaryContainer, 0.3) << 700 << false << false;
        QTest::newRow("footnote") << u"footnote"_s << t.secondary << a(*t.secondaryContainer, 0.3) << 0 << false << true;
        QTest::newRow("highlight") << u"highlight"_s << *t.onSecondaryContainer << a(*t.secondaryContainer, 0.7) << 0 << false << true;
        QTest::newRow("current_highlight") << u"current_highlight"_s << t.onPrimary << t.primary << 700 << false << false;
        // A type without a style of its own falls back to plain on-surface text and is not an
        // error.
        QTest::newRow("other") << u"strike"_s << t.onSurface << QColor() << 0 << false << false;
    }
    void styleTable()
    {
        QFETCH(QString, type);
        QFETCH(QColor, background);
        QFETCH(int, weight);
        QFETCH(bool, italic);
        QFETCH(bool, underline);
        const TextStyle s = AppUtils::getTextStyleForEntity(type, theme());
        QTEST(s.color.value(), "color");
        QCOMPARE(s.background.value_or(QColor()), background);
        QCOMPARE(s.weight.value_or(0), weight);
        QCOMPARE(s.italic.value_or(false), italic);
        QCOMPARE(s.underline.value_or(false), underline);
        // Size and line height do not depend on the type, so they have no column.
        QCOMPARE(s.fontSize, std::optional<double>(16.0));
        QCOMPARE(s.lineHeight, std::optional<double>(1.6));
    }

    void fallbackRoles()
    {
        // A theme without the container roles uses the role they are named after.
        StyleTheme t = theme();
        t.secondaryContainer.reset();
        t.onSecondaryContainer.reset();
        const TextStyle s = AppUtils::getTextStyleForEntity(u"highlight"_s, t);
        QCOMPARE(s.color.value(), t.onSecondary);
        // Only the role changes in the fallback; the highlight's opacity of 0.7 must be applied to
        // the replacement too.
        QColor bg = t.secondary;
        bg.setAlphaF(0.7f);
        QCOMPARE(s.background.value(), bg);
    }

    void keyed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("subjects");
        QTest::addColumn<QList<TextEntity>>("entities");
        QTest::addColumn<QStringList>("expected");
        // Both markers are styled, but only the first, at 1 to 4, gets the anchor and the tap. The
        // second, at 6 to 9, has neither.
        QTest::newRow("[3] twice: one anchor, one footnote tap")
            << u"a[3] b[3]"_s << QStringList{} << QList<TextEntity>{}
            << QStringList{u"run 0-1"_s, u"anchor f3"_s, u"run 1-4 underline bg colour footnote:3=[3] note"_s,
                           u"run 4-6"_s, u"run 6-9 underline bg colour"_s};
        QTest::newRow("subject three times: styled thrice, one anchor")
            << u"Intro x Intro y Intro"_s << QStringList{u"Intro"_s} << QList<TextEntity>{}
            << QStringList{u"anchor s:Intro"_s, u"run 0-5 bold bg colour"_s, u"run 5-8"_s, u"run 8-13 bold bg colour"_s,
                           u"run 13-16"_s, u"run 16-21 bold bg colour"_s};
        // Without a key the marker loses both anchor and tap, even though keyed() supplies a
        // record for number 7.
        QTest::newRow("footnote without a key: style only")
            << u"x[7]"_s << QStringList{} << QList<TextEntity>{}
            << QStringList{u"run 0-1"_s, u"run 1-4 underline bg colour"_s};
        // Here an inlineframe stays a run of its own text with a tap, unlike in buildInlineSpan,
        // where a chip replaces the text.
        QTest::newRow("highlight anchor, link and inlineframe taps")
            << u"abcdef"_s << QStringList{}
            << QList<TextEntity>{highlight(0, 0, 2), entity(u"inlineframe"_s, 2, 2, u"https://f"_s),
                                 entity(u"link"_s, 4, 2, u"https://l"_s)}
            << QStringList{u"anchor h0"_s, u"run 0-2 underline bg colour"_s, u"run 2-4 tap:https://f"_s,
                           u"run 4-6 underline colour tap:https://l"_s};
        // An empty string is found at every position of a text, so an empty subject has to be
        // passed over.
        QTest::newRow("empty subject marks nothing")
            << u"abc"_s << QStringList{QString()} << QList<TextEntity>{} << QStringList{u"run 0-3"_s};
    }
    void keyed()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, subjects);
        QFETCH(QList<TextEntity>, entities);
        const QList<Footnote> footnotes{{3, u"[3] note"_s}, {7, u"seven"_s}};
        // Footnote 7 has a record but no key; footnote 3 has both.
        const QHash<qint64, QString> footnoteKeys{{3, u"f3"_s}};
        const QHash<QString, QString> subjectKeys{{u"Intro"_s, u"s:Intro"_s}};
        const auto pieces = StyledTextBuilder::buildTextSpansWithKeys(
            text, entities, theme(), subjects, footnotes,
            footnoteKeys, QStringList{u"h0"_s}, subjectKeys);
        QTEST(describe(pieces), "expected");
    }

    void footnoteWithoutRecordTapsWithEmptyText()
    {
        const auto pieces = StyledTextBuilder::buildTextSpansWithKeys(
            u"x[5]"_s, {}, theme(), {}, {{5, u"five"_s}}, {{5, u"f5"_s}}, std::nullopt, {});
        // The pieces are the plain run, the anchor and the marker's run, so the tap is on the
        // third. With both key and record it carries the record's text.
        QCOMPARE(pieces.at(2).tap.footnote, (Footnote{5, u"five"_s}));
        // A marker added by hand for number 6, which has no record.
        TextEntity marker = entity(u"footnote"_s, 0, 1, std::nullopt, 6);
        // The text holds no "[6]", so the number can only come from the marker's EntityId. The key
        // alone is enough for anchor and tap; the missing record leaves the tap's text empty.
        const auto other = StyledTextBuilder::buildTextSpansWithKeys(u"y"_s, {marker}, theme(), {}, {}, {{6, u"f6"_s}},
                                                                     std::nullopt, {});
        QCOMPARE(describe(other), (QStringList{u"anchor f6"_s, u"run 0-1 underline bg colour footnote:6="_s}));
    }

    void markers()
    {
        TextEntity own = entity(u"bold"_s, 4, 2);
        own.Id = 41;
        // New Ids go on from the given annotation's 41. The first "ab" is found at 0, 2 and 7 and
        // takes 42 to 44, the repeated subject takes 45 to 47 for the same places, "zz" is not
        // found and uses none, and the footnote gets 48.
        const QList<TextEntity> out = AppUtils::addSubjectsAndFootnotesToEntities(
            {{2, u"two"_s}}, {own}, {u"ab"_s, u"ab"_s, u"zz"_s}, u"abab[2]ab"_s);
        QStringList got;
        // The first arg fills %1; the second fills %2 to %6 in one pass, so a percent sign in a
        // name could not be taken for a placeholder.
        for (const TextEntity &e : out)
            got << u"%1 %2 %3 %4+%5 %6"_s.arg(e.Id).arg(e.EntityName, QString::number(e.EntityId), QString::number(e.Offset),
                                               QString::number(e.Length), e.Type);
        // Equal offsets keep their order: own annotations, subjects, footnotes.
        QCOMPARE(got, (QStringList{u"42 subject_marker 0 0+2 subject"_s, u"45 subject_marker 0 0+2 subject"_s,
                                   u"43 subject_marker 0 2+2 subject"_s, u"46 subject_marker 0 2+2 subject"_s,
                                   u"41 Post 0 4+2 bold"_s, u"48 footnote_marker 2 4+3 footnote"_s,
                                   u"44 subject_marker 0 7+2 subject"_s, u"47 subject_marker 0 7+2 subject"_s}));
        // With no annotations given, the Ids start at 0.
        QCOMPARE(AppUtils::addSubjectsAndFootnotesToEntities({}, {}, {u"a"_s}, u"a"_s).first().Id, 0);
    }

    // An address goes to one of three ends: the desktop, the feed callback, or a log line. So a
    // row fills either opened or feed, or sets logged.
    void launchUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("feed");
        QTest::addColumn<bool>("logged");
        QTest::newRow("web") << u"https://example.org/a"_s << u"https://example.org/a"_s << QString() << false;
        QTest::newRow("feed") << u"https://example.org/feed"_s << QString() << u"https://example.org/feed"_s << false;
        QTest::newRow("feed slash") << u"http://example.org/feed/"_s << QString() << u"http://example.org/feed/"_s << false;
        // The last path segment must be exactly "feed", with or without a closing slash; "feeds"
        // is an ordinary page.
        QTest::newRow("feeds") << u"https://example.org/feeds"_s << u"https://example.org/feeds"_s << QString() << false;
        QTest::newRow("mail") << u"mailto:a@example.org"_s << u"mailto:a@example.org"_s << QString() << false;
        QTest::newRow("local file") << u"file:///etc/passwd"_s << QString() << QString() << true;
        QTest::newRow("script") << u"javascript:alert(1)"_s << QString() << QString() << true;
        QTest::newRow("other handler") << u"tel:123"_s << QString() << QString() << true;
        // The path ends in "/feed", but without a scheme the address is refused before that could
        // matter.
        QTest::newRow("no scheme") << u"example.org/feed"_s << QString() << QString() << true;
    }
    void launchUrl()
    {
        QFETCH(QString, url);
        QFETCH(bool, logged);
        UrlCatcher catcher;
        // The schemes that should be refused get a handler too. Should one be opened after all, it
        // lands in the catcher and fails the test instead of starting a real program.
        for (const char *scheme : {"http", "https", "mailto", "file", "tel", "javascript"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");
        QString feed;
        // Has to exist before the call below, or the line written during it would not be captured.
        ConsoleLog::Capture log;
        AppUtils::launchURL(url, [&](const QString &u) { feed = u; });
        QTEST(catcher.opened, "opened");
        QTEST(feed, "feed");
        QCOMPARE(log.lines(), logged ? QStringList{u"Could not launch "_s + url} : QStringList{});
        // The handlers refer to the local catcher and must be removed before it is destroyed.
        for (const char *scheme : {"http", "https", "mailto", "file", "tel", "javascript"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }

    // An absent address is silent, whereas a refused one writes a log line.
    void launchUrlAbsentDoesNothing()
    {
        ConsoleLog::Capture log;
        bool called = false;
        AppUtils::launchURL(std::nullopt, [&](const QString &) { called = true; });
        QVERIFY(!called);
        QVERIFY(log.lines().isEmpty());
    }
};

// QDesktopServices belongs to Qt GUI, so this test runs with a GUI application, unlike a test that
// needs only the core.
QTEST_MAIN(TestStyledTextBuilder)
#include "tst_styled_text_builder.moc"
