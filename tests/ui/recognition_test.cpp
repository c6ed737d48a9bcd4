// Pictures of the program's own diagrams read back into positions.
#include <QGuiApplication>
#include <QTest>

#include <random>

#include "core/types.h"
#include "ui/diagram.h"

using namespace tarnwick;
using namespace tarnwick::ui;

class TRecognitionTest : public QObject {
    Q_OBJECT
private slots:
    void EveryBoardComesBackWithAll64Codes();
    void PicturesWithoutABoardOrTooLargeAreRefused();
    void ThresholdFollowsTheBrightestSamples();
    void AFigureOfFewerThanThreeRowsIsNoMan();
    void AnyPictureGivesValidMenOrARefusal();
};

namespace {

constexpr std::array<std::uint8_t, 12> kMen{0x41, 0x4C, 0x48, 0x44, 0x50, 0x42, 0x81, 0x8C, 0x88, 0x84, 0x90, 0x82};

std::vector<std::array<std::uint8_t, 64>> Boards() {
    std::vector<std::array<std::uint8_t, 64>> v;
    // Every man on a light and on a dark square: rank 4 and rank 5, twelve men over two boards.
    for (int nHalf = 0; nHalf < 2; ++nHalf) {
        std::array<std::uint8_t, 64> a{};
        for (int f = 0; f < 6; ++f) {
            a[std::size_t(f + 8 * 3)] = kMen[std::size_t(6 * nHalf + f)];
            a[std::size_t(f + 8 * 4)] = kMen[std::size_t(6 * nHalf + f)];
        }
        v.push_back(a);
    }
    // Twenty random positions (fixed seed), from sparse to crowded.
    std::mt19937 rng(20261218);
    for (int i = 0; i < 20; ++i) {
        std::array<std::uint8_t, 64> a{};
        const int nMen = 2 + int(rng() % 30);
        for (int k = 0; k < nMen; ++k) a[rng() % 64] = kMen[rng() % kMen.size()];
        v.push_back(a);
    }
    return v;
}

}  // namespace

void TRecognitionTest::EveryBoardComesBackWithAll64Codes() {
    int nBoard = 0;
    for (const auto& aBoard : Boards()) {
        for (const int nSquare : {50, 100})   // the window's size and twice that
            for (const bool bFrame : {false, true}) {
                const TRecognitionResult result = RecogniseImage(RenderDiagram(aBoard, nSquare, bFrame));
                const QByteArray sCase = QByteArray::number(nBoard) + " at " + QByteArray::number(nSquare) +
                                         (bFrame ? " framed" : "");
                QVERIFY2(result.m_eError == TRecognitionError::None, sCase.constData());
                for (int sq = 0; sq < 64; ++sq)
                    QVERIFY2(result.m_aBoard[std::size_t(sq)] == aBoard[std::size_t(sq)],
                             (sCase + " square " + QByteArray::number(sq)).constData());
            }
        ++nBoard;
    }
}

void TRecognitionTest::PicturesWithoutABoardOrTooLargeAreRefused() {
    QImage white(400, 400, QImage::Format_ARGB32);
    white.fill(Qt::white);
    QVERIFY(RecogniseImage(white).m_eError == TRecognitionError::NoBoard);
    QVERIFY(RecogniseImage(QImage(10000, 50, QImage::Format_ARGB32)).m_eError == TRecognitionError::TooLarge);
    QVERIFY(RecogniseImage(QImage(50, 10000, QImage::Format_ARGB32)).m_eError == TRecognitionError::TooLarge);
    // Just within the limit the picture is looked at (and holds no board).
    QImage wide(8192, 20, QImage::Format_ARGB32);
    wide.fill(Qt::white);
    QVERIFY(RecogniseImage(wide).m_eError == TRecognitionError::NoBoard);
}

void TRecognitionTest::ThresholdFollowsTheBrightestSamples() {
    const auto Grey = [](std::initializer_list<std::pair<std::uint8_t, int>> parts) {
        TGreyImage image;
        for (const auto& [nValue, nCount] : parts)
            for (int i = 0; i < nCount * 4; ++i) image.m_aPixels.push_back(nValue);
        image.m_nWidth = int(image.m_aPixels.size());
        image.m_nHeight = 1;
        return image;
    };
    QCOMPARE(ChooseLightThreshold(Grey({{255, 60}, {100, 40}})), 240);            // mostly white
    // Below the bright quarter, the first bin that rises by more than 1% sets the threshold: its
    // upper edge, or 32 above its lower edge when that edge is dark and the bin alone is a quarter.
    QCOMPARE(ChooseLightThreshold(Grey({{255, 20}, {215, 40}, {150, 20}, {40, 20}})), 160);
    QCOMPARE(ChooseLightThreshold(Grey({{255, 20}, {215, 40}, {100, 40}})), 128);
    QCOMPARE(ChooseLightThreshold(Grey({{120, 100}})), 210);                        // nothing light at all
}

void TRecognitionTest::AFigureOfFewerThanThreeRowsIsNoMan() {
    // A light square of 40 x 40 pixels with a dark bar of n rows across its middle.
    const auto Square = [](int nRows) {
        TGreyImage image{40, 40, std::vector<std::uint8_t>(1600, 230)};
        for (int y = 18; y < 18 + nRows; ++y)
            for (int x = 10; x < 30; ++x) image.m_aPixels[std::size_t(y * 40 + x)] = 20;
        return MeasureSquareFigure(image, 210, 0, 0, 40, 40, 40, 40);
    };
    QCOMPARE(Square(0).m_nRows, 0);
    QCOMPARE(Square(2).m_nRows, 2);
    QCOMPARE(int(ClassifySquare(Square(2), 0, 3)), 0);
    QCOMPARE(Square(3).m_nRows, 3);
    QVERIFY(ClassifySquare(Square(3), 0, 3) != 0);
}

// A pasted picture is outside input: boards of any square size (down to 2 pixels), set anywhere in
// the picture and filled with noise, give 64 valid codes or a refusal, never a read outside it.
void TRecognitionTest::AnyPictureGivesValidMenOrARefusal() {
    std::mt19937 rng(20270102);
    for (int i = 0; i < 40; ++i) {
        const int nSquare = 2 + int(rng() % 40), nLeft = int(rng() % 9), nTop = int(rng() % 9);
        QImage image(8 * nSquare + nLeft + int(rng() % 9), 8 * nSquare + nTop + int(rng() % 9), QImage::Format_ARGB32);
        image.fill(Qt::white);
        for (int y = 0; y < 8 * nSquare; ++y)
            for (int x = 0; x < 8 * nSquare; ++x) {
                const bool bLight = ((x / nSquare + y / nSquare) & 1) == 0;
                const int nGrey = rng() % 12 == 0 ? int(rng() % 256) : bLight ? 235 : 120;
                image.setPixel(nLeft + x, nTop + y, qRgb(nGrey, nGrey, nGrey));
            }
        const TRecognitionResult result = RecogniseImage(image);
        if (result.m_eError != TRecognitionError::None) continue;
        for (const std::uint8_t ucCode : result.m_aBoard)
            QVERIFY2(ucCode == 0 || IsValidFigureCode(ucCode), QByteArray::number(ucCode, 16).constData());
    }
}

QTEST_MAIN(TRecognitionTest)
#include "recognition_test.moc"
