#pragma once

// Sharing hands an entry to the desktop's mail composer: Linux has no share
// sheet that every desktop offers, but every desktop answers xdg-email with
// the user's mail program.

#include <QString>
#include <QStringList>

#include <functional>

namespace quorvane {

struct MailDraft {
  QString body;
  // Absolute paths, each attached as it is.
  QStringList attachments;

  bool operator==(const MailDraft&) const = default;
};

class MailComposer {
 public:
  virtual ~MailComposer() = default;

  // Opens a new mail with the draft and returns at once. When the composer
  // cannot be opened, `failed` is called on the event loop with the reason;
  // it is not called when the composer opens.
  virtual void compose(const MailDraft& draft, std::function<void(const QString& reason)> failed) = 0;
};

// xdg-email's arguments for the draft: "--utf8", then "--body" and the text
// when there is one, then "--attach" and a path for each attachment. Every
// value is its own argument, so no text or path can become an option.
QStringList xdgEmailArguments(const MailDraft& draft);

// Runs the xdg-email found on PATH with an argument list, never through a
// shell. The program runs in a session of its own with its standard streams
// on /dev/null and is not waited for: it and the mail program it starts go
// on when Quorvane quits. Its exit status is watched while Quorvane runs, so
// a missing xdg-email, one that cannot start, and one that ends with an
// error (no mail program, a file it cannot attach) are reported with the
// reason.
class XdgEmailComposer : public MailComposer {
 public:
  void compose(const MailDraft& draft, std::function<void(const QString& reason)> failed) override;
};

}  // namespace quorvane
