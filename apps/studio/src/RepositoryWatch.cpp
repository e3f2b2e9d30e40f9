// Hears of other sessions' commits.
#include "RepositoryWatch.h"

#include "Platform/Repository.h"

#include <QSocketNotifier>
#include <QTimer>

namespace studio {

// Tells the window, through one signal, that the stored product may be ahead of the one held.
// Watch picks the means, a socket notifier or the timer, and Heard and Poll both compare revisions
// with the borrowed product, so a commit already held raises nothing.
RepositoryWatch::RepositoryWatch(QObject* parent) : QObject(parent) {
  _poll = new QTimer(this);
  _poll->setInterval(kPollMilliseconds);
  connect(_poll, &QTimer::timeout, this, &RepositoryWatch::Poll);
}

// Done here because members die before QObject deletes its children: the notifier would outlast
// the connection whose socket it reads.
RepositoryWatch::~RepositoryWatch() {
  Watch(nullptr);
}

void RepositoryWatch::Watch(const qor::RepositoryProduct* product) {
  delete _notifier;
  _notifier = nullptr;
  _poll->stop();
  _listener.reset();
  _product = product;
  if (!product) return;
  _root = product->Address().root;
  std::string error;
  if (product->Address().repository.kind == qor::StoreKind::Postgresql) {
    _listener = qor::Repository::Open(product->Address().repository, qor::Repository::OpenMode::Existing, error);
    if (_listener && _listener->Listen(error) && _listener->NotificationSocket() >= 0) {
      _notifier = new QSocketNotifier(_listener->NotificationSocket(), QSocketNotifier::Read, this);
      connect(_notifier, &QSocketNotifier::activated, this, &RepositoryWatch::Heard);
      // A commit made between the product's load and the LISTEN is announced to nobody: ask once.
      QTimer::singleShot(0, this, &RepositoryWatch::Poll);
      return;
    }
    _listener.reset();
  }
  _poll->start();
}

void RepositoryWatch::Heard() {
  bool ours = false;
  for (const auto& [root, revision] : _listener->TakeNotifications())
    ours = ours || (root == _root && revision > _product->Revision());
  if (ours) emit committed();
}

void RepositoryWatch::Poll() {
  std::string error;
  // The null test matters: the single shot of Watch may fire after watching has stopped.
  if (_product && _product->StoredHead(error) > _product->Revision()) emit committed();
}

} // namespace studio
