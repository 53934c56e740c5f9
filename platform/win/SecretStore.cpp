// Passwords in the Windows Credential Manager, one generic credential per
// user and server, kept for this Windows user on this machine.
#include "platform/SecretStore.h"

#include <windows.h>
#include <wincred.h>

#include <QUrl>
#include <string>

namespace secretstore {
namespace {

const QString kService = QStringLiteral("rubrica-sincronizzazione");

std::wstring targetFor(const QString& key) { return (kService + QLatin1Char('/') + key).toStdWString(); }

}  // namespace

QString keyFor(const QString& server, const QString& user) {
  return user + QLatin1Char('@') + QUrl(server.trimmed()).host().toLower();
}

std::optional<QString> read(const QString& key) {
  const std::wstring target = targetFor(key);
  PCREDENTIALW cred = nullptr;
  if (!CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &cred)) return std::nullopt;
  // The blob is the password in UTF-16, as the Credential Manager shows it.
  const auto units = static_cast<qsizetype>(cred->CredentialBlobSize / sizeof(char16_t));
  QString password(reinterpret_cast<const QChar*>(cred->CredentialBlob), units);
  SecureZeroMemory(cred->CredentialBlob, cred->CredentialBlobSize);
  CredFree(cred);
  return password;
}

bool write(const QString& key, const QString& password) {
  std::wstring target = targetFor(key);
  std::wstring user = key.toStdWString();
  std::wstring blob = password.toStdWString();
  const auto size = blob.size() * sizeof(wchar_t);
  // The size every Windows takes (newer ones take more).
  if (size > CRED_MAX_CREDENTIAL_BLOB_SIZE) return false;
  CREDENTIALW cred{};
  cred.Type = CRED_TYPE_GENERIC;
  cred.TargetName = target.data();
  cred.UserName = user.data();
  cred.CredentialBlobSize = static_cast<DWORD>(size);
  cred.CredentialBlob = reinterpret_cast<LPBYTE>(blob.data());
  cred.Persist = CRED_PERSIST_LOCAL_MACHINE;
  const bool ok = CredWriteW(&cred, 0) != FALSE;
  SecureZeroMemory(blob.data(), size);
  return ok;
}

bool remove(const QString& key) {
  const std::wstring target = targetFor(key);
  return CredDeleteW(target.c_str(), CRED_TYPE_GENERIC, 0) != FALSE;
}

}  // namespace secretstore
