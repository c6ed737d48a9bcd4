#include "ui/diagram.h"

#include <QPainter>

#include "core/types.h"

namespace tarnwick::ui {
namespace {

QChar FilledGlyph(std::uint8_t ucKind) {
    switch (ucKind) {
    case FIG_KING: return QChar(0x265A);
    case FIG_QUEEN: return QChar(0x265B);
    case FIG_ROOK: return QChar(0x265C);
    case FIG_BISHOP: return QChar(0x265D);
    case FIG_KNIGHT: return QChar(0x265E);
    default: return QChar(0x265F);
    }
}

}  // namespace

void PaintMan(QPainter& painter, const QRect& rect, std::uint8_t ucCode) {
    if (ucCode == BLACK_PAWN_MARKED) ucCode = BLACK_PAWN;
    if (ucCode == EMPTY || !IsValidFigureCode(ucCode)) return;
    // The figure glyphs of the DejaVu font: Black's filled; White's the filled form painted white
    // under the outline form, so that a White man reads on either square colour.
    const QChar cFilled = FilledGlyph(ucCode & FIG_KIND_MASK);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(rect.height() * 4 / 5);
    painter.save();
    painter.setFont(font);
    if (IsWhiteMan(ucCode)) {
        painter.setPen(Qt::white);
        painter.drawText(rect, Qt::AlignCenter, QString(cFilled));
        painter.setPen(Qt::black);
        painter.drawText(rect, Qt::AlignCenter, QString(QChar(cFilled.unicode() - 6)));
    } else {
        painter.setPen(Qt::black);
        painter.drawText(rect, Qt::AlignCenter, QString(cFilled));
    }
    painter.restore();
}

void PaintSquare(QPainter& painter, const QRect& rect, bool bLight, std::uint8_t ucCode) {
    painter.fillRect(rect, bLight ? kLightSquareColour : kDarkSquareColour);
    PaintMan(painter, rect, ucCode);
}

std::array<std::uint8_t, 64> OpeningPosition() noexcept {
    std::array<std::uint8_t, 64> aBoard{};
    constexpr std::array<std::uint8_t, 8> aBack{FIG_ROOK, FIG_KNIGHT, FIG_BISHOP, FIG_QUEEN, FIG_KING, FIG_BISHOP, FIG_KNIGHT, FIG_ROOK};
    for (int f = 0; f < 8; ++f) {
        aBoard[std::size_t(f)] = std::uint8_t(FIG_WHITE | aBack[std::size_t(f)]);
        aBoard[std::size_t(8 + f)] = std::uint8_t(FIG_WHITE | FIG_PAWN);
        aBoard[std::size_t(48 + f)] = std::uint8_t(FIG_BLACK | FIG_PAWN);
        aBoard[std::size_t(56 + f)] = std::uint8_t(FIG_BLACK | aBack[std::size_t(f)]);
    }
    return aBoard;
}

QImage RenderDiagram(const std::array<std::uint8_t, 64>& aBoard, int nSquare, bool bFrame) {
    const int nMargin = bFrame ? nSquare / 2 : 0;
    QImage image(8 * nSquare + 2 * nMargin, 8 * nSquare + 2 * nMargin, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int sq = 0; sq < 64; ++sq) {
        const int f = sq & 7, r = sq >> 3;
        PaintSquare(painter, QRect(nMargin + f * nSquare, nMargin + (7 - r) * nSquare, nSquare, nSquare), ((f + r) & 1) != 0,
                    aBoard[std::size_t(sq)]);
    }
    if (bFrame) {
        painter.setPen(QPen(Qt::black, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(nMargin - 3, nMargin - 3, 8 * nSquare + 5, 8 * nSquare + 5));
    }
    return image;
}

TGreyImage SquareDrawing(std::uint8_t ucCode, bool bLight, int nWidth, int nHeight) {
    QImage image(nWidth, nHeight, QImage::Format_ARGB32);
    {
        QPainter painter(&image);
        PaintSquare(painter, QRect(0, 0, nWidth, nHeight), bLight, ucCode);
    }
    TGreyImage grey{nWidth, nHeight, std::vector<std::uint8_t>(std::size_t(nWidth) * std::size_t(nHeight))};
    for (int y = 0; y < nHeight; ++y) {
        const auto* pRow = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        for (int x = 0; x < nWidth; ++x) grey.m_aPixels[std::size_t(y) * std::size_t(nWidth) + std::size_t(x)] = GreyOf(pRow[x]);
    }
    return grey;
}

TRecognitionResult RecogniseImage(const QImage& image) {
    if (image.width() > kMaxRecognisedSide || image.height() > kMaxRecognisedSide) {
        TRecognitionResult result;
        result.m_eError = TRecognitionError::TooLarge;
        return result;
    }
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    std::vector<std::uint32_t> aPixels(std::size_t(argb.width()) * std::size_t(argb.height()));
    for (int y = 0; y < argb.height(); ++y) {
        const auto* pRow = reinterpret_cast<const std::uint32_t*>(argb.constScanLine(y));
        std::copy(pRow, pRow + argb.width(), aPixels.begin() + std::ptrdiff_t(y) * argb.width());
    }
    return RecogniseBoardImage(argb.width(), argb.height(), aPixels, SquareDrawing);
}

}  // namespace tarnwick::ui
