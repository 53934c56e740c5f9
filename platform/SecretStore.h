#pragma once
// Passwords in the system's secret store, never in a file. Where no store
// runs the caller asks the user each time and keeps the answer in memory.
#include <QString>
#include <map>
#include <optional>

namespace secretstore {

// The key a password is kept under: the user at the server.
QString keyFor(const QString& server, const QString& user);

// The password, or nothing when none is kept or no store answers.
std::optional<QString> read(const QString& key);
// False when no store took it.
bool write(const QString& key, const QString& password);
#ifdef _WIN32
// Forgets the password: the Windows credential store keeps it across runs
// (its tests clean up with this).
bool remove(const QString& key);
#endif

}  // namespace secretstore

// The same behind an interface, so a window can be tested without a store.
class PasswordKeeper {
 public:
  virtual ~PasswordKeeper() = default;
  virtual std::optional<QString> read(const QString& key) = 0;
  virtual bool write(const QString& key, const QString& password) = 0;

  // Into the store, or where none runs into memory, for as long as this
  // keeper lives (the program keeps one until it ends).
  void keep(const QString& key, const QString& password) {
    if (!write(key, password)) memory_[key] = password;
  }
  std::optional<QString> find(const QString& key) {
    const auto kept = memory_.find(key);
    if (kept != memory_.end()) return kept->second;
    return read(key);
  }

 private:
  std::map<QString, QString> memory_;
};

class SystemPasswordKeeper : public PasswordKeeper {
 public:
  std::optional<QString> read(const QString& key) override { return secretstore::read(key); }
  bool write(const QString& key, const QString& password) override { return secretstore::write(key, password); }
};
