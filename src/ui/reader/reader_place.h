#pragma once

#include "widgets/styled_text_model.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The reader view's sense of place, kept out of the view so that it can be
// tried without a window. A scroll offset is the distance from the top of
// the content (the list's header included) to the top of the view, with the
// rows above measured by the model, not guessed by the list, so that the
// same offset finds the same line whichever rows the list has laid out.
//
// Also here: how far the reading keys move, when the page's header shrinks
// to a line while the reader reads on and comes back, and the hold that
// keeps a restored place on the same pixel while the list lays out the rows
// around it.
class ReaderPlace : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(StyledTextModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(bool compactHeader READ compactHeader NOTIFY compactHeaderChanged)
    // A place is being held (see `hold`); the offset held, -1 without one.
    Q_PROPERTY(bool holding READ holding NOTIFY holdingChanged)
    Q_PROPERTY(double heldOffset READ heldOffset NOTIFY holdingChanged)
public:
    // Above this offset the page counts as scrolled into the text.
    static constexpr double kTopZone = 48;
    // The reader's travel in one direction that shrinks or brings back the header.
    static constexpr double kHeaderTravel = 24;
    // One line of the arrow keys.
    static constexpr double kLineStep = 48;
    // Frames a hold waits for the rows to settle before it lets go.
    static constexpr int kMaxHeldFrames = 300;

    enum HoldStep {
        Released, // no hold (any more): the place stands
        Wait, // the place held once: one more quiet frame to be sure
        PlaceAgain, // the rows moved the place: put the view there again
    };
    Q_ENUM(HoldStep)

    explicit ReaderPlace(QObject *parent = nullptr) : QObject(parent) { }

    StyledTextModel *model() const { return m_model; }
    void setModel(StyledTextModel *model);
    bool compactHeader() const { return m_compactHeader; }
    bool holding() const { return m_heldOffset >= 0; }
    double heldOffset() const { return m_heldOffset; }

    // The offset of a view whose top lies `intoRow` pixels below the top of
    // `row`, under a header `headerHeight` high; NaN while the rows above
    // are still being measured (then the model says `rowsMeasured`), and for
    // a row the model does not have.
    Q_INVOKABLE double offsetAt(double headerHeight, int row, double intoRow) const;
    // Where an offset lies: {row, into}, the row at it and the distance from
    // that row's top; row -1 when the offset is inside the header (or there
    // are no rows) and `into` is then the distance from the content's top.
    Q_INVOKABLE QVariantMap spotAt(double offset, double headerHeight) const;

    // How far a reading key moves the view of a given height (Qt::Key and
    // modifiers); NaN for keys that are not moves by a distance.
    Q_INVOKABLE static double keyStep(int key, int modifiers, double viewHeight);

    // The reader scrolled by `delta` (his own scrolling: a drag, the wheel,
    // the keys) and the view stands at `offset` now.
    Q_INVOKABLE void readerScrolled(double delta, double offset);
    Q_INVOKABLE void expandHeader();
    // A move or a hold is over at `offset` (back at the top the header comes back).
    Q_INVOKABLE void settled(double offset);

    // Holds `offset` until the rows around it are laid out: the view puts
    // itself there, says `placed` with the offset it then measures, and after
    // every frame asks `frameDone` with the offset it measures then.
    Q_INVOKABLE void hold(double offset);
    Q_INVOKABLE void placed(double measured);
    Q_INVOKABLE HoldStep frameDone(double measured);
    Q_INVOKABLE void release();

signals:
    void modelChanged();
    void compactHeaderChanged();
    void holdingChanged();

private:
    void setCompact(bool compact);

    QPointer<StyledTextModel> m_model;
    bool m_compactHeader = false;
    // How far the reader has scrolled in one direction since the last turn.
    double m_travel = 0;
    double m_heldOffset = -1;
    double m_placedAt = -1;
    int m_quietFrames = 0;
    int m_heldFrames = 0;
};
