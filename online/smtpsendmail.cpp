#include "online/smtpsendmail.h"

#include <QCoreApplication>
#include <fstream>

#include "base/globals.h"
#include "base/rwvalini.h"
#include "base/secret.h"
#include "platform/net/smtp.h"
#include "platform/rt/messages.h"

namespace online {

std::string SMTPSENDMAIL(const std::string& host, const std::string& subject, const std::vector<std::string>& to,
                         const std::vector<std::string>& cc, const std::vector<std::string>& bcc,
                         const std::string& html, const std::string& fromAddress, const std::string& fromName,
                         const std::vector<std::string>& attachments, const std::string& caFile) {
  net::MailMessage message{fromAddress, fromName, subject, html, to, cc, bcc, {}};
  for (const std::string& path : attachments) {
    if (std::ifstream(path, std::ios::binary)) message.attachments.push_back(path);
    else rt::Messages().Show(rt::MessageKind::Error, "Attachment Error", path);
  }
  const std::string& dataFolder = shell::Glob().dataFolder;
  const std::vector<std::string> v = shell::RWVALINI(false, true, {{"Smtp", "Usr", ""}, {"Smtp", "Psw", ""}});
  net::SmtpAccount account{host, v[0], "", caFile};
  if (!v[1].empty()) {
    if (std::optional<std::string> plain = shell::OpenSecret(dataFolder, v[1])) {
      account.password = *plain;
    } else {
      account.password = v[1];
      if (std::optional<std::string> sealed = shell::SealSecret(dataFolder, v[1]))
        shell::RWVALINI(true, true, {{"Smtp", "Psw", *sealed}});
    }
  }
  const net::SmtpResult r = net::SendMail(account, message);
  if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
  if (r.ok) return "";
  return std::to_string(r.replyCode) + " - " + r.replyText;
}

}  // namespace online
