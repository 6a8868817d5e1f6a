#include "platform/net/smtp.h"

#include <curl/curl.h>

#include <mutex>

namespace net {
namespace {

std::string Join(const std::vector<std::string>& list) {
  std::string out;
  for (const std::string& s : list) out += (out.empty() ? "" : ", ") + s;
  return out;
}

// A header value without line breaks, so that no value can add a header.
std::string HeaderValue(std::string s) {
  for (char& c : s) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return s;
}

}  // namespace

SmtpResult SendMail(const SmtpAccount& account, const MailMessage& message) {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  SmtpResult result;
  CURL* curl = curl_easy_init();
  if (curl == nullptr) {
    result.error = -1;
    result.replyText = "libcurl non disponibile";
    return result;
  }
  char errorBuffer[CURL_ERROR_SIZE] = {};
  const std::string url = account.host.starts_with("smtps://") ? account.host : "smtp://" + account.host;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
  if (!account.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, account.caFile.c_str());
  if (!account.user.empty()) {
    curl_easy_setopt(curl, CURLOPT_USERNAME, account.user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, account.password.c_str());
  }
  const std::string from = "<" + HeaderValue(message.fromAddress) + ">";
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
  curl_slist* recipients = nullptr;
  for (const auto* list : {&message.to, &message.cc, &message.bcc})
    for (const std::string& r : *list) recipients = curl_slist_append(recipients, ("<" + HeaderValue(r) + ">").c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);

  curl_slist* headers = nullptr;
  const std::string fromHeader = "From: \"" + HeaderValue(message.fromName) + "\" " + from;
  headers = curl_slist_append(headers, fromHeader.c_str());
  headers = curl_slist_append(headers, ("Reply-To: " + from).c_str());
  headers = curl_slist_append(headers, ("To: " + HeaderValue(Join(message.to))).c_str());
  if (!message.cc.empty()) headers = curl_slist_append(headers, ("Cc: " + HeaderValue(Join(message.cc))).c_str());
  headers = curl_slist_append(headers, ("Subject: " + HeaderValue(message.subject)).c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

  curl_mime* mime = curl_mime_init(curl);
  curl_mimepart* body = curl_mime_addpart(mime);
  curl_mime_data(body, message.htmlBody.c_str(), CURL_ZERO_TERMINATED);
  curl_mime_type(body, "text/html; charset=UTF-8");
  for (const std::string& path : message.attachments) {
    curl_mimepart* part = curl_mime_addpart(mime);
    curl_mime_filedata(part, path.c_str());
    curl_mime_encoder(part, "base64");
  }
  curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);

  const CURLcode rc = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.replyCode);
  result.ok = rc == CURLE_OK;
  if (!result.ok) {
    result.error = static_cast<int>(rc);
    result.replyText = errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(rc);
  }
  curl_mime_free(mime);
  curl_slist_free_all(headers);
  curl_slist_free_all(recipients);
  curl_easy_cleanup(curl);
  return result;
}

}  // namespace net
