/*
 * Builds a P-256 key and a certificate signed with that same key, then writes both as PEM files.
 * The certificate is filled in first, signed next and written last, and each checked step that
 * fails ends the call with a reason. Smart pointers free the OpenSSL objects on every way out.
 */
#include "engine/net/SelfSigned.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>

namespace tt {

namespace {
template <class T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;

bool AddExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext) return false;
  // X509_add_ext stores a copy, so the extension is freed here whether or not it was added.
  const bool ok = X509_add_ext(cert, ext, -1) == 1;
  X509_EXTENSION_free(ext);
  return ok;
}

bool WritePem(const std::string& path, const std::function<int(FILE*)>& write) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = write(f) == 1;
  // fclose comes first in the expression so that the file is closed even after a failed write; its
  // own result counts too, as buffered data may fail only then.
  return std::fclose(f) == 0 && ok;
}
}  // namespace

bool WriteSelfSignedCertificate(const std::string& dir, TlsFiles& out, std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return false;
  };
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);

  KeyPtr key(EVP_EC_gen("P-256"));
  CertPtr cert(X509_new());
  if (!key || !cert) return fail("cannot make a key");
  // X.509 counts versions from zero, so 2 means v3, the version that allows extensions.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
  // Starts a minute in the past, so a peer whose clock is slightly behind still accepts it.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
  X509_set_pubkey(cert.get(), key.get());
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(cert.get(), name);
  // Signing comes last because the signature covers all the fields set above.
  if (!AddExtension(cert.get(), NID_subject_alt_name, "IP:127.0.0.1") ||
      !AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE") ||
      X509_sign(cert.get(), key.get(), EVP_sha256()) == 0)
    return fail("cannot sign the certificate");

  // The paths are set before writing, so `out` is already changed if a write fails.
  out.certFile = (std::filesystem::path(dir) / "cert.pem").string();
  out.keyFile = (std::filesystem::path(dir) / "key.pem").string();
  if (!WritePem(out.certFile, [&](FILE* f) { return PEM_write_X509(f, cert.get()); }) ||
      !WritePem(out.keyFile, [&](FILE* f) { return PEM_write_PrivateKey(f, key.get(), nullptr, nullptr, 0, nullptr, nullptr); }))
    return fail("cannot write the certificate files");
  return true;
}

}  // namespace tt
