// The history page as a drop target and the tiles' entry actions, on the
// real CLIPBOARD selection of a private X server (read back by xclip).

#include "clipboard/entry_drag.h"
#include "platform/mail_composer.h"
#include "platform/testing/run_program.h"
#include "platform/testing/spin_until.h"
#include "screens/history/entry_list_view.h"
#include "screens/testing/history_page_fixture.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QUrl>

namespace quorvane {
namespace {

using testing::textEntry;

// xclip is a separate X client, so this gives what another program would get for the target, not
// what Qt holds in this process.
QByteArray readBack(const QString& target) {
  return runProgram("xclip", {"-o", "-selection", "clipboard", "-t", target});
}

// Another process takes the clipboard with `text`. xclip claims it from a
// child it leaves running, so wait until the claim is in place: a late one
// would overwrite what the test writes next.
void copyElsewhere(const QByteArray& text) {
  runProgram("xclip", {"-selection", "clipboard", "-i"}, text);
  // ASSERT_TRUE needs a void function and returns only from this helper; the calling test carries
  // on, marked as failed.
  ASSERT_TRUE(spinUntil([&] { return readBack("UTF8_STRING") == text; }));
}

// Keeps each draft instead of opening a mail program, and never calls the callback, so the page
// gets no result back from it.
class RecordingMail : public MailComposer {
 public:
  QList<MailDraft> drafts;
  void compose(const MailDraft& draft, std::function<void(const QString&)>) override { drafts << draft; }
};

class PageDropTest : public testing::HistoryPageTest {
 protected:
  void customise(HistoryPage::Services& s) override {
    s.clipboard = &system;
    s.mail = &mail;
  }

  // Sends the page a drag that enters, moves and then ends as `end`
  // (QEvent::Drop or QEvent::DragLeave); what the page answered.
  struct Answer {
    // When the enter is refused the other fields keep these defaults, so false there means the
    // step was not sent.
    bool enterAccepted = false;
    bool overlayWhileOver = false;
    bool moveAccepted = false;
    Qt::DropAction moveAction = Qt::IgnoreAction;
    bool dropAccepted = false;
  };
  Answer drag(const QMimeData& data, QEvent::Type end = QEvent::Drop) {
    Answer answer;
    const QPoint at = page->rect().center();
    // All three actions are offered, so a test that expects CopyAction is not met just because
    // copy was the only choice.
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page, &enter);
    answer.enterAccepted = enter.isAccepted();
    if (!answer.enterAccepted) return answer;
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page, &move);
    // Read before the drag ends, as both a drop and a leave are expected to clear the overlay.
    answer.overlayWhileOver = page->draggingOver();
    answer.moveAccepted = move.isAccepted();
    answer.moveAction = move.dropAction();
    if (end == QEvent::DragLeave) {
      QDragLeaveEvent leave;
      QApplication::sendEvent(page, &leave);
      return answer;
    }
    // Sent even if the move was refused, so dropAccepted shows the answer to the drop itself.
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page, &drop);
    answer.dropAccepted = drop.isAccepted();
    return answer;
  }

  QtSystemClipboard system;
  RecordingMail mail;
};

TEST_F(PageDropTest, DroppedFilesGoOnTheClipboardAndResetTheFilters) {
  build({textEntry(2, "apple"), textEntry(1, "banana")});
  page->openFilters(QStringLiteral("apple"), 0);
  ASSERT_TRUE(page->filterPanelOpen());
  const QString one = dir.filePath("one.txt"), two = dir.filePath("two words.pdf");
  QMimeData data;
  // The web link sits between two local files, and text comes along as well; only the files may
  // reach the clipboard, in this order. The test creates neither file, so the drop has to work
  // from the paths alone.
  data.setUrls({QUrl::fromLocalFile(one), QUrl("https://example.org/"), QUrl::fromLocalFile(two)});
  data.setText("some text too");

  const Answer answer = drag(data);
  EXPECT_TRUE(answer.overlayWhileOver);
  EXPECT_TRUE(answer.moveAccepted);
  EXPECT_EQ(answer.moveAction, Qt::CopyAction) << "a copy is offered, nothing else";
  EXPECT_TRUE(answer.dropAccepted);
  EXPECT_FALSE(page->draggingOver()) << "the drop clears the overlay: no drag-leave follows a drop";
  // Each URI ends in CRLF, the last one too, and toEncoded() writes the space in "two words.pdf"
  // as %20.
  EXPECT_EQ(readBack("text/uri-list"),
            QUrl::fromLocalFile(one).toEncoded() + "\r\n" + QUrl::fromLocalFile(two).toEncoded() + "\r\n");
  EXPECT_FALSE(page->filterPanelOpen());
  EXPECT_EQ(filter.state().searchString, "");
  EXPECT_EQ(filter.state().filterTypeIndex, std::nullopt);
}

TEST_F(PageDropTest, TextHtmlOrAnImageShowTheOverlayButOfferNoDrop) {
  build({textEntry(1, "one")});
  // Another process owns a known text, so a refused drop that wrote to or cleared the clipboard
  // would show in the read at the end.
  copyElsewhere("kept");
  page->openFilters(QStringLiteral("one"));
  QMimeData text;
  text.setText("dropped text");
  QMimeData html;
  html.setHtml("<b>bold</b>");
  QMimeData image;
  image.setData("image/png", QByteArray("\x89PNG\r\n", 6));
  for (const QMimeData* data : {&text, &html, &image}) {
    SCOPED_TRACE(data->formats().join(",").toStdString());
    const Answer answer = drag(*data);
    EXPECT_TRUE(answer.enterAccepted);
    EXPECT_TRUE(answer.overlayWhileOver) << "the panel takes the format, so the overlay shows";
    EXPECT_FALSE(answer.moveAccepted) << "but no operation is offered";
    EXPECT_FALSE(answer.dropAccepted);
    EXPECT_FALSE(page->draggingOver());
  }
  EXPECT_EQ(readBack("UTF8_STRING"), "kept");
  EXPECT_TRUE(page->filterPanelOpen()) << "a drop without files changes nothing";
  EXPECT_EQ(filter.state().searchString, "one");
}

TEST_F(PageDropTest, OwnTilesAreRefusedAndALeaveOrAnUnknownDragLeavesNoOverlay) {
  build({textEntry(1, "one")});
  QFile file(dir.filePath("mine.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  const std::unique_ptr<QMimeData> own =
      mimeDataForEntryDrag(ClipboardEntry({.id = 1, .files = {{file.fileName(), false}}}), dir.path());
  // Makes sure the drag does carry a file URL, so the refusal below cannot come from a lack of
  // files.
  ASSERT_TRUE(own && own->hasUrls());
  const Answer ownAnswer = drag(*own);
  EXPECT_TRUE(ownAnswer.overlayWhileOver);
  EXPECT_FALSE(ownAnswer.moveAccepted);
  EXPECT_FALSE(ownAnswer.dropAccepted);

  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(file.fileName())});
  const Answer left = drag(files, QEvent::DragLeave);
  EXPECT_TRUE(left.overlayWhileOver);
  EXPECT_FALSE(page->draggingOver()) << "a drag that leaves, or is cancelled, takes the overlay with it";

  QMimeData unknown;
  unknown.setData("application/x-something", "?");
  // With the enter refused, drag() sends no leave or drop, so nothing would clear an overlay
  // raised here.
  EXPECT_FALSE(drag(unknown).enterAccepted);
  EXPECT_FALSE(page->draggingOver());
}

TEST_F(PageDropTest, TheTilesActionsReachTheHistoryAndTheMail) {
  build({textEntry(2, "two"), textEntry(1, "one")});
  // Position 1 is the entry with id 1, since id 2 is listed first. The favourite change is waited
  // for, while the mail draft further down must be there as soon as the emit returns.
  emit page->list()->favouriteToggleRequested(page->shown()[1]);
  ASSERT_TRUE(spinUntil([&] { return history->state()[1].isFavorite(); }));
  emit page->list()->shareRequested(page->shown()[0], QRect(0, 0, 16, 16));
  ASSERT_EQ(mail.drafts.size(), 1);
  EXPECT_EQ(mail.drafts.first().body, "two");
  // The negative id makes this a help entry, so the count stays at the 1 draft from before.
  emit page->list()->shareRequested(ClipboardEntry({.id = -1, .text = "a tip"}), QRect(0, 0, 16, 16));
  EXPECT_EQ(mail.drafts.size(), 1) << "help entries have no actions";
}

TEST_F(PageDropTest, AClickOnTheCurrentEntryWritesItBackOnlyTheClearButtonEmptiesTheClipboard) {
  build({textEntry(2, "two"), textEntry(1, "one")});
  setClipboardEntry("two", 2);
  // This text differs from the entry's own "two", so either writing the entry to the real
  // clipboard or clearing it would show. The entry's write is checked through the written list
  // instead.
  copyElsewhere("on the clipboard");

  emit page->list()->entryActivated(page->shown()[0]);
  ASSERT_EQ(written.size(), 1);
  EXPECT_EQ(written.first().id(), 2) << "the card's primary action pastes, also for the current entry";
  EXPECT_EQ(readBack("UTF8_STRING"), "on the clipboard") << "and clears nothing";

  // For the current entry this request clears the clipboard and deletes nothing, so the history
  // still holds 2 entries.
  emit page->list()->clearOrDeleteRequested(page->shown()[0]);
  EXPECT_TRUE(spinUntil([&] { return readBack("UTF8_STRING").isEmpty(); }));
  EXPECT_EQ(history->state().size(), 2);
}

}  // namespace
}  // namespace quorvane
