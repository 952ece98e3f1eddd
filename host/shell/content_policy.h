#pragma once
// What the page may load and where it may send requests.

#include <QByteArray>
#include <QString>

namespace tolve {

// The origin of the maker's web service: the build's default address, or the address in
// TOLVE_SERVICE_URL when that is set. Read once per call from the environment.
QString serviceAddress();
QString serviceOrigin(const QString& address);

// The content-security policy of the page for the given service origin.
QString contentPolicy(const QString& serviceOrigin);

// The entry page with the policy and the service address placed at the start of its head,
// before anything the page loads.
QByteArray withPolicy(const QByteArray& entryPage, const QString& policy, const QString& serviceAddress);

}  // namespace tolve
