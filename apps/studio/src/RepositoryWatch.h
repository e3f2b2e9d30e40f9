// Hears of the commits that other sessions make to the open product's repository: PostgreSQL
// announces them (LISTEN/NOTIFY) on a connection of the watch's own; an SQLite file is asked for
// its newest revision now and then.
#pragma once

#include <QObject>

#include <cstdint>
#include <memory>
#include <string>

class QSocketNotifier;
class QTimer;

namespace qor {
class Repository;
class RepositoryProduct;
} // namespace qor

namespace studio {

class RepositoryWatch : public QObject {
  Q_OBJECT

public:
  explicit RepositoryWatch(QObject* parent = nullptr);
  ~RepositoryWatch() override;

  /// Watches the repository of `product` (borrowed; null stops watching). A repository that
  /// cannot be watched is asked every few seconds instead.
  void Watch(const qor::RepositoryProduct* product);
  /// How often an SQLite file is asked, in milliseconds.
  static constexpr int kPollMilliseconds = 1500;

signals:
  /// Another session committed to the product (or may have: the receiver reads what is new).
  void committed();

private:
  void Heard();
  void Poll();

  const qor::RepositoryProduct* _product = nullptr;
  std::shared_ptr<qor::Repository> _listener;
  std::string _root;
  QSocketNotifier* _notifier = nullptr;
  QTimer* _poll = nullptr;
};

} // namespace studio
