// A load or a save of a model file on a thread of its own, followed from the window's thread.
// The window stays responsive; the work tells how far it went and stops when cancelled.
#pragma once

#include "Platform/ProductModel.h"
#include "Platform/Repository.h"
#include "Platform/WorkProgress.h"

#include <QObject>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace studio {

class FileWork : public QObject {
  Q_OBJECT

public:
  enum class Kind { Load, Save, LoadFromRepository };

  /// Starts loading `file` into a new product.
  static std::unique_ptr<FileWork> Load(const std::filesystem::path& file);
  /// Starts reading the product `URL#ROOT` of a repository (the connection is made on the work's
  /// thread and handed over with the product).
  static std::unique_ptr<FileWork> LoadFromRepository(const std::string& product);
  /// Starts saving `product` to `file`. The product is only read while the work runs: the caller
  /// changes nothing in it (and keeps it) until the work has finished.
  static std::unique_ptr<FileWork> Save(const qor::Product& product, const std::filesystem::path& file);
  /// Runs `hold` on the work's thread before each work started from now on begins, until it is set
  /// again (an empty one: none). It lets a test keep the work from ending before the window has
  /// done what it must do while the work runs; set it only while no work runs.
  static void SetHold(std::function<void()> hold);
  /// Cancels the work if it still runs and waits for it to stop.
  ~FileWork() override;
  FileWork(const FileWork&) = delete;
  FileWork& operator=(const FileWork&) = delete;

  const std::filesystem::path& GetFile() const { return _file; }
  /// How far the work went (0 to 1), read from any thread.
  double Fraction() const { return _progress.Fraction(); }
  /// Asks the work to stop at its next step.
  void Cancel() { _progress.Cancel(); }
  bool IsFinished() const { return _finished.load(std::memory_order_acquire); }

  // Once finished:
  /// True when the file was loaded or written whole.
  bool Succeeded() const { return IsFinished() && _succeeded; }
  /// True when the work stopped because it was cancelled (nothing was loaded or written).
  bool WasCancelled() const { return IsFinished() && !_succeeded && _progress.IsCancelled(); }
  /// Why the work failed ("" when it did not).
  const std::string& Error() const { return _error; }
  /// The product loaded (once; null for a save or a failed load).
  std::unique_ptr<qor::Product> TakeProduct() { return std::move(_product); }
  /// The hold on the repository a product was read from (once; null for a model file).
  std::unique_ptr<qor::RepositoryProduct> TakeHold() { return std::move(_hold); }

signals:
  /// Delivered on the window's thread once the work has ended, whatever its outcome.
  void finished();

private:
  FileWork(Kind kind, std::filesystem::path file);
  void Start(const qor::Product* toSave);
  void Run(const qor::Product* toSave);

  const Kind _kind;
  const std::filesystem::path _file;
  qor::WorkProgress _progress;
  std::atomic<bool> _finished{false};
  // Written by the work's thread before _finished is set, read by others after.
  bool _succeeded = false;
  std::string _error;
  std::unique_ptr<qor::Product> _product;
  std::unique_ptr<qor::RepositoryProduct> _hold;
  std::thread _thread;
};

} // namespace studio
