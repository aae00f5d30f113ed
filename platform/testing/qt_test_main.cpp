// The main of a test binary whose Qt application must exist before the
// tests are even listed. Built twice: with QV_TEST_WIDGETS the application
// is a QApplication, otherwise a QCoreApplication.

#include <gtest/gtest.h>

#if QV_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv) {
  TestApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
