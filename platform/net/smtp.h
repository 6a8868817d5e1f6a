// SendMail: one e-mail with attached files through libcurl's SMTP client.
//
// Contract:
// - The session always runs over TLS (STARTTLS, or smtps:// when the host
//   says so): a server that does not offer it is refused; the password never
//   travels in clear and is never part of a result text.
// - Authentication is used when the server offers it.
// - The body is HTML in UTF-8; every path of `attachments` is attached (the
//   caller checks beforehand that each can be read).
// - The result tells the server's last reply code and text, or the client's
//   error when there was no reply.
#ifndef ZUBO_PLATFORM_NET_SMTP_H_
#define ZUBO_PLATFORM_NET_SMTP_H_

#include <string>
#include <vector>

namespace net {

struct SmtpAccount {
  std::string host;  // "host:port"; "smtps://host:port" for TLS from the start
  std::string user;
  std::string password;
  std::string caFile;  // a certificate authority file to trust; "" for the system's
};

struct MailMessage {
  std::string fromAddress, fromName, subject, htmlBody;
  std::vector<std::string> to, cc, bcc;
  std::vector<std::string> attachments;  // file paths
};

struct SmtpResult {
  bool ok = false;
  long replyCode = 0;      // the server's last reply; 0 when none came
  std::string replyText;   // the client's error text when the send failed
  int error = 0;           // the client's error number
};

SmtpResult SendMail(const SmtpAccount& account, const MailMessage& message);

}  // namespace net

#endif  // ZUBO_PLATFORM_NET_SMTP_H_
