// The content of a signed invoice, through OpenSSL's CMS parser.
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
// After pem.h: cms.h declares its PEM readers only when pem.h came first.
#include <openssl/cms.h>

#include <memory>

#include "einvoice/impoxml.h"

namespace einvoice {
namespace {

// OpenSSL allocates these objects, so they must go back through its own free functions. With the
// deleters in the unique_ptr types, each return path releases them.
struct CmsFree {
  void operator()(CMS_ContentInfo* c) const { CMS_ContentInfo_free(c); }
};
struct BioFree {
  void operator()(BIO* b) const { BIO_free(b); }
};
using Cms = std::unique_ptr<CMS_ContentInfo, CmsFree>;
using Bio = std::unique_ptr<BIO, BioFree>;

// Copies the content out, because CMS_get0_content only lends a pointer into the message and both
// callers free that message on return. A null message means that parsing failed, so callers can
// pass the parser's result unchecked.
std::optional<std::string> Content(CMS_ContentInfo* cms) {
  if (cms == nullptr) return std::nullopt;
  ASN1_OCTET_STRING** content = CMS_get0_content(cms);
  // The outer pointer is null when the CMS type has no content field that OpenSSL can give; the
  // inner one is null when the content is detached, that is, not carried in the message.
  if (content == nullptr || *content == nullptr) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(*content)),
                     static_cast<std::size_t>(ASN1_STRING_length(*content)));
}

std::optional<std::string> FromDer(std::string_view bytes) {
  // The memory BIO reads the caller's bytes in place without copying them, so they must stay alive
  // until parsing is over.
  Bio bio(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
  Cms cms(d2i_CMS_bio(bio.get(), nullptr));
  // A failed parse leaves entries in OpenSSL's per-thread error queue. Failure is ordinary here,
  // since P7mContent tries one form after another, and stale entries could mislead a later OpenSSL
  // call.
  ERR_clear_error();
  return Content(cms.get());
}

std::optional<std::string> FromPem(std::string_view bytes) {
  Bio bio(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
  Cms cms(PEM_read_bio_CMS(bio.get(), nullptr, nullptr, nullptr));
  ERR_clear_error();
  return Content(cms.get());
}

// Base64 with line breaks and blanks allowed; nullopt when not base64.
std::optional<std::string> Base64(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  for (char c : text) {
    if (c == '\r' || c == '\n' || c == ' ' || c == '\t') continue;
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                    c == '/' || c == '=';
    if (!ok) return std::nullopt;
    clean += c;
  }
  // EVP_DecodeBlock works on whole groups of four characters, so blanks must be gone before the
  // length is tested.
  if (clean.empty() || clean.size() % 4 != 0) return std::nullopt;
  // Four characters give three bytes. "TWE=" gets room for 3, the decoder reports 3, and the
  // single "=" takes one off, leaving "Ma".
  std::string out(clean.size() / 4 * 3, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(clean.data()), static_cast<int>(clean.size()));
  if (n < 0) return std::nullopt;
  std::size_t len = static_cast<std::size_t>(n);
  // EVP_DecodeBlock counts the padding as zero bytes.
  if (clean.ends_with("==")) len -= 2;
  else if (clean.ends_with("=")) len -= 1;
  out.resize(len);
  return out;
}

}  // namespace

// Tries the forms from the strictest to the loosest: DER, then PEM if a BEGIN marker is found,
// then base64 around DER. A marker settles the choice, so a PEM failure is final.
std::optional<std::string> P7mContent(std::string_view bytes) {
  if (auto c = FromDer(bytes)) return c;
  if (bytes.find("-----BEGIN") != std::string_view::npos) return FromPem(bytes);
  std::optional<std::string> once = Base64(bytes);
  if (!once) return std::nullopt;
  if (auto c = FromDer(*once)) return c;
  // Some content is base64 encoded twice; a second layer is tried only when the first decoded to
  // something that is not DER.
  if (std::optional<std::string> twice = Base64(*once)) return FromDer(*twice);
  return std::nullopt;
}

}  // namespace einvoice
