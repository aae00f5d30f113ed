// The colour wheel: where a press lands decides hue or saturation and value,
// and its stream of changes reaches the setting at most once per frame with
// the last value always written.

#include "screens/dialogs/color_wheel.h"

#include "platform/testing/manual_clock.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace quorvane {
namespace {

TEST(ColorWheel, RingTurnsTheHueAndTheSquarePicksSaturationAndValue) {
  ColorWheel wheel;
  wheel.resize(300, 300);
  wheel.setColor(QColor::fromHsvF(0.0f, 1.0f, 1.0f));
  QList<QColor> changes;
  QObject::connect(&wheel, &ColorWheel::colorChanged, [&](const QColor& c) { changes.append(c); });

  const qreal middle = (wheel.ringInnerRadius() + wheel.ringOuterRadius()) / 2;
  // Straight up on the ring is 90°, straight left 180°.
  QTest::mouseClick(&wheel, Qt::LeftButton, {}, (wheel.centre() + QPointF(0, -middle)).toPoint());
  EXPECT_NEAR(wheel.hue(), 90, 1.0);
  QTest::mouseClick(&wheel, Qt::LeftButton, {}, (wheel.centre() + QPointF(-middle, 0)).toPoint());
  EXPECT_NEAR(wheel.hue(), 180, 1.0);
  EXPECT_DOUBLE_EQ(wheel.saturation(), 1.0) << "the ring keeps saturation and value";

  const QRectF square = wheel.squareRect();
  QTest::mouseClick(&wheel, Qt::LeftButton, {}, square.topLeft().toPoint() + QPoint(1, 1));
  EXPECT_NEAR(wheel.saturation(), 0.0, 0.02);
  EXPECT_NEAR(wheel.value(), 1.0, 0.02);
  QTest::mouseClick(&wheel, Qt::LeftButton, {}, square.center().toPoint());
  EXPECT_NEAR(wheel.saturation(), 0.5, 0.02);
  EXPECT_NEAR(wheel.value(), 0.5, 0.02);
  EXPECT_NEAR(wheel.hue(), 180, 1.0) << "the square keeps the hue";
  ASSERT_FALSE(changes.isEmpty());
  EXPECT_EQ(changes.last(), wheel.color());

  // A press outside both changes nothing.
  const qsizetype before = changes.size();
  QTest::mouseClick(&wheel, Qt::LeftButton, {}, QPoint(1, 1));
  EXPECT_EQ(changes.size(), before);
}

TEST(ColorWheel, KeysMoveTheMarks) {
  ColorWheel wheel;
  wheel.resize(200, 200);
  wheel.setColor(QColor::fromHsvF(0.5f, 0.5f, 0.5f));
  QTest::keyClick(&wheel, Qt::Key_Right);
  EXPECT_NEAR(wheel.saturation(), 0.52, 1e-3);
  QTest::keyClick(&wheel, Qt::Key_Down);
  EXPECT_NEAR(wheel.value(), 0.48, 1e-3);
  QTest::keyClick(&wheel, Qt::Key_PageUp);
  EXPECT_NEAR(wheel.hue(), 185, 0.5);
}

TEST(CoalescedWriter, AtMostOneWriteAFrameAndTheLastAlways) {
  ManualClock clock;
  QList<QColor> written;
  CoalescedWriter writer(clock, [&](const QColor& c) { written.append(c); });

  writer.submit(QColor(1, 0, 0));
  EXPECT_EQ(written, QList<QColor>{QColor(1, 0, 0)}) << "the first value goes at once";
  writer.submit(QColor(2, 0, 0));
  writer.submit(QColor(3, 0, 0));
  EXPECT_EQ(written.size(), 1) << "the rest of the frame waits";
  clock.advance(CoalescedWriter::kFrameMs);
  EXPECT_EQ(written.last(), QColor(3, 0, 0)) << "the frame's end writes its last value";
  EXPECT_EQ(written.size(), 2);

  // A drag of 100 steps over 10 frames writes at most once per frame.
  for (int i = 0; i < 100; ++i) {
    writer.submit(QColor(10 + i, 0, 0));
    if (i % 10 == 9) clock.advance(CoalescedWriter::kFrameMs);
  }
  EXPECT_LE(written.size(), 2 + 10);
  EXPECT_EQ(written.last(), QColor(109, 0, 0));

  // Quiet frames end the stream; the next value goes at once again.
  clock.advance(CoalescedWriter::kFrameMs * 3);
  const qsizetype settled = written.size();
  writer.submit(QColor(200, 0, 0));
  EXPECT_EQ(written.size(), settled + 1);

  writer.submit(QColor(201, 0, 0));
  writer.flush();
  EXPECT_EQ(written.last(), QColor(201, 0, 0)) << "flush writes what waits";
  writer.submit(QColor(202, 0, 0));
  writer.submit(QColor(203, 0, 0));
  writer.cancel();
  clock.advance(100);
  EXPECT_EQ(written.last(), QColor(202, 0, 0)) << "cancel drops what waits";
}

}  // namespace
}  // namespace quorvane
