// AppUtils: annotation styles, marker annotations and opening links.
#include "helper/app_utils.h"
#include "helper/console_log.h"
#include "helper/url_policy.h"

#include <QDesktopServices>
#include <QHash>
#include <QUrl>
#include <algorithm>
#include <vector>

namespace {

QColor alpha(const QColor &c, double opacity)
{
    QColor out = c;
    out.setAlphaF(float(opacity));
    return out;
}

} // namespace

TextStyle AppUtils::getTextStyleForEntity(const QString &type, const StyleTheme &t)
{
    TextStyle s;
    s.fontSize = t.bodyMediumSize + 2;
    s.lineHeight = 1.6;
    s.color = t.onSurface;
    const QColor surfaceVariant = t.surfaceVariant.value_or(t.surface);
    if (type == u"bold") {
        s.weight = 700;
    } else if (type == u"italic") {
        s.italic = true;
    } else if (type == u"underline") {
        s.underline = true;
    } else if (type == u"code") {
        s.background = alpha(surfaceVariant, 0.5);
        s.fontFamily = QStringLiteral("monospace");
    } else if (type == u"link") {
        s.color = t.primary;
        s.underline = true;
    } else if (type == u"blockquote") {
        s.color = t.onSurfaceVariant.value_or(t.onSurface);
        s.background = alpha(surfaceVariant, 0.3);
        s.italic = true;
    } else if (type == u"subject") {
        s.color = t.primary;
        s.background = alpha(t.primaryContainer.value_or(t.primary), 0.3);
        s.weight = 700;
    } else if (type == u"footnote") {
        s.color = t.secondary;
        s.background = alpha(t.secondaryContainer.value_or(t.secondary), 0.3);
        s.underline = true;
    } else if (type == u"highlight") {
        // The soft fill alone is hardly told from the page (1.2:1), so the
        // matches are underlined in the text colour as well.
        s.color = t.onSecondaryContainer.value_or(t.onSecondary);
        s.background = alpha(t.secondaryContainer.value_or(t.secondary), 0.7);
        s.underline = true;
    } else if (type == u"current_highlight") {
        // Solid, so that the current match stands out from the page and
        // from the other matches.
        s.color = t.onPrimary;
        s.background = t.primary;
        s.weight = 700;
    }
    return s;
}

QList<TextEntity> AppUtils::addSubjectsAndFootnotesToEntities(const QList<Footnote> &footNotes,
    const QList<TextEntity> &entities, const QStringList &subjects, const QString &text)
{
    QList<TextEntity> out = entities;
    qint64 next = 0;
    if (!entities.isEmpty()) {
        next = std::max_element(entities.begin(), entities.end(),
                   [](const TextEntity &a, const TextEntity &b) { return a.Id < b.Id; })
                   ->Id
            + 1;
    }
    // Every subject's places in one pass over the text rather than a search
    // per subject: at each place the subjects that begin with its first two
    // units are compared. A subject's places do not overlap each other (as
    // searching on after each place found), those of different subjects may.
    // Ids, list order and entity ids are those of a search per subject.
    {
        struct Hit
        {
            qsizetype at;
            int subject;
        };
        QList<Hit> hits;
        std::vector<bool> starts(0x10000, false);
        QHash<quint32, QList<int>> byPrefix; // first two units (one for a single unit)
        auto prefixOf = [](QChar a, QChar b) { return (quint32(a.unicode()) << 16) | b.unicode(); };
        for (int i = 0; i < subjects.size(); ++i) {
            const QString &subject = subjects[i];
            if (subject.isEmpty())
                continue; // an empty needle would match everywhere; it marks nothing
            starts[subject[0].unicode()] = true;
            byPrefix[subject.size() == 1 ? prefixOf(subject[0], QChar(0)) : prefixOf(subject[0], subject[1])]
                .append(i);
        }
        if (!byPrefix.isEmpty()) {
            QList<qsizetype> nextAllowed(subjects.size(), 0);
            const QChar *data = text.constData();
            const qsizetype length = text.size();
            auto tryAll = [&](const QList<int> *candidates, qsizetype at) {
                if (!candidates)
                    return;
                for (int i : *candidates) {
                    const QString &subject = subjects[i];
                    if (at < nextAllowed[i] || at + subject.size() > length
                        || QStringView(data + at, subject.size()) != subject)
                        continue;
                    hits.append({at, i});
                    nextAllowed[i] = at + subject.size();
                }
            };
            for (qsizetype at = 0; at < length; ++at) {
                if (!starts[data[at].unicode()])
                    continue;
                const auto one = byPrefix.constFind(prefixOf(data[at], QChar(0)));
                const auto two = at + 1 < length ? byPrefix.constFind(prefixOf(data[at], data[at + 1]))
                                                 : byPrefix.constEnd();
                if (one == byPrefix.constEnd() || two == byPrefix.constEnd()) {
                    tryAll(one != byPrefix.constEnd() ? &*one : nullptr, at);
                    tryAll(two != byPrefix.constEnd() ? &*two : nullptr, at);
                    continue;
                }
                // Both a one-unit and a longer subject start here: in list order.
                QList<int> both = *one + *two;
                std::sort(both.begin(), both.end());
                tryAll(&both, at);
            }
        }
        // Ids as a search per subject hands them out: subject by subject.
        QList<qint64> firstId(subjects.size() + 1, 0);
        for (const Hit &h : std::as_const(hits))
            ++firstId[h.subject + 1];
        firstId[0] = next;
        for (int i = 1; i <= subjects.size(); ++i)
            firstId[i] += firstId[i - 1];
        for (const Hit &h : std::as_const(hits)) {
            TextEntity e;
            e.Id = firstId[h.subject]++;
            e.EntityName = QStringLiteral("subject_marker");
            e.EntityId = subjects.indexOf(subjects[h.subject]);
            e.Type = QStringLiteral("subject");
            e.Offset = h.at;
            e.Length = subjects[h.subject].size();
            out.append(e);
        }
        next = firstId[subjects.size()];
    }
    // Every "[digits]" of the text in one pass, by number, rather than one
    // pass over a long book per footnote; then, per footnote in list order,
    // the places of its marker (the same annotations as searching for each).
    QHash<qint64, QList<qsizetype>> markers;
    if (!footNotes.isEmpty()) {
        const qsizetype length = text.size();
        for (qsizetype at = text.indexOf(u'['); at >= 0; at = text.indexOf(u'[', at + 1)) {
            qsizetype end = at + 1;
            while (end < length && text[end] >= u'0' && text[end] <= u'9')
                ++end;
            if (end == at + 1 || end >= length || text[end] != u']')
                continue;
            bool ok = false;
            const qint64 number = QStringView(text).mid(at + 1, end - at - 1).toLongLong(&ok);
            // Only the decimal form of a number is its marker ("[07]" is not "[7]").
            if (ok && (text[at + 1] != u'0' || end == at + 2))
                markers[number].append(at);
        }
    }
    for (const Footnote &f : footNotes) {
        const qsizetype markerLength = QString::number(f.number).size() + 2;
        for (const qsizetype at : markers.value(f.number)) {
            TextEntity e;
            e.Id = next++;
            e.EntityName = QStringLiteral("footnote_marker");
            e.EntityId = f.number;
            e.Type = QStringLiteral("footnote");
            e.Offset = at;
            e.Length = markerLength;
            out.append(e);
        }
    }
    std::stable_sort(
        out.begin(), out.end(), [](const TextEntity &a, const TextEntity &b) { return a.Offset < b.Offset; });
    return out;
}

void AppUtils::launchURL(
    const std::optional<QString> &url, const std::function<void(const QString &)> &openFeed)
{
    if (!url)
        return;
    const QUrl uri(*url);
    // Content decides what a link says, so only web and mail addresses are
    // handed to the system: never a local file, a script or another handler.
    if (!UrlPolicy::isSafeToOpen(uri)) {
        ConsoleLog::write(QStringLiteral("Could not launch ") + *url);
        return;
    }
    if (UrlPolicy::isFeedAddress(*url) && openFeed) {
        openFeed(*url);
        return;
    }
    if (!QDesktopServices::openUrl(uri))
        ConsoleLog::write(QStringLiteral("Could not launch ") + *url);
}
