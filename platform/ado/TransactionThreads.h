#pragma once
// Which thread holds a transaction open: a transaction belongs to the thread
// that began its outermost level on a connection, until that level ends (by
// commit, rollback, a commit the server answered with a rollback, a
// transaction SQLite rolled back itself after a write error, the close, or
// the loss of the connection).

namespace ado {

// Whether the calling thread holds a transaction open on any connection. A
// box shown now would keep that transaction's locks, and every desk waiting
// on them, until a person answers it.
bool transactionOpenOnThisThread();

} // namespace ado
