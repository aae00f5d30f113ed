#pragma once

// A small dependency container: each provider names one shared object that
// is created the first time it is read and then lives as long as the
// container. Start-up may override a provider with a value of its own; a
// provider without a sensible default fails when read without an override.

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace quorvane {

class ProviderContainer;

// Raised when a provider cannot give its object (for instance one that must
// be overridden at start-up and was not).
class ProviderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One replacement of a provider's object, made with Provider::overrideWith.
struct ProviderOverride {
  const void* provider;
  std::shared_ptr<void> value;
};

template <typename T>
class Provider {
 public:
  using Create = std::function<std::shared_ptr<T>(ProviderContainer&)>;

  Provider(QString name, Create create) : name_(std::move(name)), create_(std::move(create)) {}
  Provider(const Provider&) = delete;
  Provider& operator=(const Provider&) = delete;

  const QString& name() const { return name_; }
  ProviderOverride overrideWith(std::shared_ptr<T> value) const { return {this, std::move(value)}; }
  ProviderOverride overrideWithValue(T value) const { return overrideWith(std::make_shared<T>(std::move(value))); }

  // A provider whose object must come from an override; reading it without
  // one throws ProviderError(message).
  static Create failing(const char* message) {
    return [message](ProviderContainer&) -> std::shared_ptr<T> { throw ProviderError(message); };
  }

 private:
  friend class ProviderContainer;
  QString name_;
  Create create_;
};

class ProviderContainer {
 public:
  // Overrides apply in the given order; a later one for the same provider
  // replaces an earlier one.
  explicit ProviderContainer(const std::vector<ProviderOverride>& overrides = {});
  ProviderContainer(const ProviderContainer&) = delete;
  ProviderContainer& operator=(const ProviderContainer&) = delete;
  ~ProviderContainer();

  // The provider's object, created on first read. A creation that fails
  // leaves nothing behind, so the next read tries again.
  template <typename T>
  T& read(const Provider<T>& provider) {
    if (auto it = objects_.find(&provider); it != objects_.end()) {
      if (!it->second) throw ProviderError(provider.name().toStdString() + " was overridden with no object");
      return *static_cast<T*>(it->second.get());
    }
    std::shared_ptr<T> created = provider.create_(*this);
    if (!created) throw ProviderError(provider.name().toStdString() + " gave no object");
    T& object = *created;
    objects_.emplace(&provider, std::move(created));
    creationOrder_.push_back(&provider);
    return object;
  }

  template <typename T>
  bool has(const Provider<T>& provider) const {
    return objects_.count(&provider) != 0;
  }

 private:
  std::map<const void*, std::shared_ptr<void>> objects_;
  std::vector<const void*> creationOrder_;  // destroyed newest first
};

}  // namespace quorvane
