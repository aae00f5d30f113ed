#include "lock_file.h"

#include <nlohmann/json.hpp>

namespace pellik {

std::string LockFileRecord::encode() const { return isolated ? R"({"isolated":true})" : R"({"isolated":false})"; }

LockFileRecord LockFileRecord::decode(std::string_view text) {
    LockFileRecord record;
    const auto json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (json.is_object()) {
        const auto it = json.find("isolated");
        if (it != json.end() && it->is_boolean()) record.isolated = it->get<bool>();
    }
    return record;
}

std::unique_ptr<BoxLock> BoxLock::acquire(FileEnv& env, const std::string& path, const std::string& boxName) {
    // A holder that closes its box removes the file while it still holds the
    // lock; an open that raced with that removal locked a file nobody can find
    // any more, and must start again on whatever file now has the name.
    for (int attempt = 0; attempt < 16; ++attempt) {
        auto file = env.open(path, OpenMode::ReadWriteCreate);
        if (!file->tryLockExclusive()) {
            throw StorageError("The box \"" + boxName + "\" is already open in another process (its lock file \"" +
                               path + "\" is held). Close the other program first.");
        }
        if (!file->isAt(path)) continue;
        std::unique_ptr<BoxLock> lock(new BoxLock(path, std::move(file)));
        const auto bytes = readAll(*lock->file_);
        lock->previous_ =
            LockFileRecord::decode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        return lock;
    }
    throw StorageError("The lock file \"" + path + "\" of the box \"" + boxName +
                       "\" keeps being replaced; could not lock it.");
}

void BoxLock::write(const LockFileRecord& record) {
    const std::string text = record.encode();
    file_->truncate(0);
    writeFully(*file_, 0, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void BoxLock::releaseAndRemove(FileEnv& env) {
    if (!file_) return;
    const auto file = std::move(file_);  // closed, and so unlocked, on every path
    if (file->isAt(path_)) env.remove(path_);
}

}  // namespace pellik
