#pragma once
// A fresh self-signed certificate for 127.0.0.1 (valid for a day), so tests and
// local tools can speak https on loopback. The certificate file doubles as the CA
// file a client must be given to trust it.
#include <string>

#include "engine/net/HttpServer.h"

namespace tt {

// Writes cert.pem and key.pem into `dir` (made if needed). False, with why, on failure.
bool WriteSelfSignedCertificate(const std::string& dir, TlsFiles& out, std::string* error = nullptr);

}  // namespace tt
