#pragma once

#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

// The once-only question whether usage reports may be collected, and the
// machine description made while consent is on. The main window calls
// RequestPermisionForAnalytics 200 ms after it is built.
namespace UsageConsent {

// Asks when "AnalyticsEnabled" is absent; with consent, schedules the
// machine description 300 ms later.
void RequestPermisionForAnalytics(QWidget* window);
// Records the machine description when one is due (every six months).
void SendMachineSpecs();
// The consent dialog (not run): Accept and Decline only, Escape does not
// close it, the page in the first language of the system that has one.
QDialog* makeConsentDialog(QWidget* parent);
// The consent page of the first language in the list that has one, its
// lines joined; empty when none has. The C (POSIX) locale, which names no
// language and speaks English, reads the American English page.
QString consentPageText(const QStringList& uiLanguages);
// Stores an answer: Accept stores true; Decline stops and purges the
// usage reports, then stores false.
void storeAnswer(bool accepted);

} // namespace UsageConsent
