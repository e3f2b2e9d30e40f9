// A load or a save of a model file on a thread of its own.
#include "FileWork.h"

#include <QMetaObject>

#include <optional>

namespace studio {

namespace {

// Set only while no work runs; each work takes its copy as it starts.
std::function<void()>& Hold() {
  static std::function<void()> hold;
  return hold;
}

} // namespace

void FileWork::SetHold(std::function<void()> hold) {
  Hold() = std::move(hold);
}

FileWork::FileWork(Kind kind, std::filesystem::path file) : _kind(kind), _file(std::move(file)) {}

std::unique_ptr<FileWork> FileWork::Load(const std::filesystem::path& file) {
  std::unique_ptr<FileWork> work(new FileWork(Kind::Load, file));
  work->Start(nullptr);
  return work;
}

std::unique_ptr<FileWork> FileWork::LoadFromRepository(const std::string& product) {
  std::unique_ptr<FileWork> work(new FileWork(Kind::LoadFromRepository, product));
  work->Start(nullptr);
  return work;
}

std::unique_ptr<FileWork> FileWork::Save(const qor::Product& product, const std::filesystem::path& file) {
  std::unique_ptr<FileWork> work(new FileWork(Kind::Save, file));
  work->Start(&product);
  return work;
}

FileWork::~FileWork() {
  _progress.Cancel();
  if (_thread.joinable()) _thread.join();
  // A product loaded for nothing goes here, on the thread that asked for it.
  _product.reset();
  _hold.reset();
}

void FileWork::Start(const qor::Product* toSave) {
  _thread = std::thread([this, toSave, hold = Hold()] {
    if (hold) hold();
    Run(toSave);
  });
}

void FileWork::Run(const qor::Product* toSave) {
  // The platform reports what it refuses as results; anything else that escapes is reported too
  // rather than ending the program.
  try {
    if (_kind == Kind::LoadFromRepository) {
      std::optional<qor::ProductAddress> address = qor::ParseProductUrl(_file.string(), ".", _error);
      std::shared_ptr<qor::Repository> repository =
          address ? qor::Repository::Open(address->repository, qor::Repository::OpenMode::Existing, _error) : nullptr;
      if (repository) _product = repository->Load(*address, _hold, _error, &_progress);
      _succeeded = _product != nullptr;
    } else if (_kind == Kind::Load) {
      _product = qor::Product::Load(_file, _error, &_progress);
      _succeeded = _product != nullptr;
    } else {
      _succeeded = toSave->Save(_file, _error, &_progress);
    }
  } catch (const std::bad_alloc&) {
    _product.reset();
    _succeeded = false;
    _error =
        qor::MaskPassword(_file.string()) + ": not enough memory to " + (_kind == Kind::Load ? "load" : "save") + " it";
  } catch (const std::exception& failure) {
    _product.reset();
    _succeeded = false;
    _error = qor::MaskPassword(_file.string()) + ": " + failure.what();
  }
  _finished.store(true, std::memory_order_release);
  // Queued: the window's thread delivers it, and drops it if the work is gone by then.
  QMetaObject::invokeMethod(this, &FileWork::finished, Qt::QueuedConnection);
}

} // namespace studio
