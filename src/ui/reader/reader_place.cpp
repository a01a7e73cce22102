/*
 * Turns scroll offsets into a row plus a distance and back, using row tops from the text model,
 * and keeps two small states beside that. Reader scrolling adds up in m_travel to decide whether
 * the header is compact. A hold runs from hold() through placed() and one frameDone() per frame
 * until it lets go by itself or release() is called; m_heldOffset at -1 means there is none.
 */
#include "reader_place.h"

#include <cmath>
#include <limits>

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Measured offsets closer than this are the same place.
constexpr double kSamePlace = 0.5;
}

void ReaderPlace::setModel(StyledTextModel *model)
{
    if (m_model == model)
        return;
    m_model = model;
    emit modelChanged();
}

double ReaderPlace::offsetAt(double headerHeight, int row, double intoRow) const
{
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return kNaN;
    const double top = m_model->rowTopSoon(row);
    if (top < 0)
        return kNaN;
    return headerHeight + top + intoRow;
}

QVariantMap ReaderPlace::spotAt(double offset, double headerHeight) const
{
    const int rows = m_model ? m_model->rowCount() : 0;
    if (rows == 0 || offset < headerHeight)
        return {{QStringLiteral("row"), -1}, {QStringLiteral("into"), std::max(0.0, offset)}};
    const int row = m_model->rowAt(offset - headerHeight);
    return {{QStringLiteral("row"), row}, {QStringLiteral("into"), offset - headerHeight - m_model->rowTop(row)}};
}

double ReaderPlace::keyStep(int key, int modifiers, double viewHeight)
{
    // A page keeps one line of overlap: a view 600 high moves 552, and one less than 96 high still
    // moves 48.
    const double page = std::max(kLineStep, viewHeight - kLineStep);
    switch (key) {
    case Qt::Key_Down:
        return kLineStep;
    case Qt::Key_Up:
        return -kLineStep;
    case Qt::Key_PageDown:
        return page;
    case Qt::Key_PageUp:
        return -page;
    case Qt::Key_Space:
        return modifiers & Qt::ShiftModifier ? -page : page;
    default:
        return kNaN;
    }
}

void ReaderPlace::setCompact(bool compact)
{
    if (m_compactHeader == compact)
        return;
    m_compactHeader = compact;
    emit compactHeaderChanged();
}

void ReaderPlace::readerScrolled(double delta, double offset)
{
    if (offset < kTopZone) {
        expandHeader();
        return;
    }
    if (delta == 0 || std::isnan(delta))
        return;
    // A turn starts the count again.
    if ((delta > 0) != (m_travel > 0))
        m_travel = 0;
    // After 20 and 10 down the travel is 30, over 24, and the header shrinks; 10 up then restarts
    // the count at -10, and travel brings the header back only below -24.
    m_travel += delta;
    if (m_travel > kHeaderTravel)
        setCompact(true);
    else if (m_travel < -kHeaderTravel)
        setCompact(false);
}

void ReaderPlace::expandHeader()
{
    m_travel = 0;
    setCompact(false);
}

void ReaderPlace::settled(double offset)
{
    if (offset < kTopZone)
        expandHeader();
}

void ReaderPlace::hold(double offset)
{
    // Clamped because holding() reads a negative offset as no hold.
    m_heldOffset = std::max(0.0, offset);
    // No measured offset of 0 or more is within 0.5 of -1, so frameDone answers PlaceAgain until
    // placed() is called.
    m_placedAt = -1;
    m_quietFrames = 0;
    m_heldFrames = 0;
    emit holdingChanged();
}

void ReaderPlace::placed(double measured)
{
    m_placedAt = measured;
}

ReaderPlace::HoldStep ReaderPlace::frameDone(double measured)
{
    if (!holding())
        return Released;
    // Frames that never settle (rows that keep changing) let go after a while.
    if (++m_heldFrames > kMaxHeldFrames) {
        release();
        return Released;
    }
    if (std::abs(measured - m_placedAt) >= kSamePlace) {
        // A moved place breaks the run of quiet frames, but m_heldFrames keeps counting toward its
        // limit.
        m_quietFrames = 0;
        return PlaceAgain;
    }
    // Two quiet frames in a row: the rows around the place are laid out.
    if (++m_quietFrames >= 2) {
        release();
        return Released;
    }
    return Wait;
}

void ReaderPlace::release()
{
    if (!holding())
        return;
    m_heldOffset = -1;
    emit holdingChanged();
}
