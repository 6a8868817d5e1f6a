// SMTPSENDMAIL: one e-mail of XML invoices (or any files) sent with the
// sending account of the settings: [Smtp] Usr and Psw of the shared
// "zubo.ini", the password sealed as the PEC password is (one placed in
// clear is sealed at its first use). No account is built into the program.
//
// A file that cannot be attached is named in an error box captioned
// "Attachment Error" and the message goes without it. The result is ""
// when the message was accepted, else the reply code, " - " and the reply
// text (the client's error when the server gave none); no box is shown
// for a refused send.
#ifndef ZUBO_ONLINE_SMTPSENDMAIL_H_
#define ZUBO_ONLINE_SMTPSENDMAIL_H_

#include <string>
#include <vector>

namespace online {

std::string SMTPSENDMAIL(const std::string& host, const std::string& subject, const std::vector<std::string>& to,
                         const std::vector<std::string>& cc, const std::vector<std::string>& bcc,
                         const std::string& html, const std::string& fromAddress, const std::string& fromName,
                         const std::vector<std::string>& attachments, const std::string& caFile = {});

}  // namespace online

#endif  // ZUBO_ONLINE_SMTPSENDMAIL_H_
