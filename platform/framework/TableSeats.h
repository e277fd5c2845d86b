#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

class IClientUserItem;

namespace framework {

// The table base's seats: the list in order of arrival (each seat at most once) and the reuse
// pool of seats given back. Seats are not owned. Seat is the table's seat wrapper, with
// GetChairID(), GetUserID() and getUserItem(bool).
template <class Seat>
class TableSeats {
public:
    // Appends the seat unless it is listed; true when it was appended.
    bool add(Seat* seat) {
        if (seat == nullptr || contains(seat)) {
            return false;
        }
        m_seats.push_back(seat);
        return true;
    }
    // Takes the seat off the list, keeping the order of the others.
    bool remove(Seat* seat) {
        auto found = std::find(m_seats.begin(), m_seats.end(), seat);
        if (found == m_seats.end()) {
            return false;
        }
        m_seats.erase(found);
        return true;
    }
    bool contains(const Seat* seat) const {
        return std::find(m_seats.begin(), m_seats.end(), seat) != m_seats.end();
    }
    const std::vector<Seat*>& seats() const { return m_seats; }
    std::size_t size() const { return m_seats.size(); }
    void clear() { m_seats.clear(); }

    // Look-ups; none when absent.
    Seat* byChair(uint16_t chair) const {
        return findIf([chair](Seat* seat) {
            return seat->getUserItem(false) != nullptr && seat->GetChairID() == chair;
        });
    }
    Seat* byUserId(uint32_t userId) const {
        return findIf([userId](Seat* seat) {
            return seat->getUserItem(false) != nullptr && seat->GetUserID() == userId;
        });
    }
    Seat* byUserItem(const IClientUserItem* item) const {
        return findIf(
            [item](Seat* seat) { return item != nullptr && seat->getUserItem(false) == item; });
    }

    // The reuse pool: a seat given back is kept once; the next taken is the last given.
    void giveBack(Seat* seat) {
        if (seat != nullptr && std::find(m_pool.begin(), m_pool.end(), seat) == m_pool.end()) {
            m_pool.push_back(seat);
        }
    }
    Seat* takeFromPool() {
        if (m_pool.empty()) {
            return nullptr;
        }
        Seat* seat = m_pool.back();
        m_pool.pop_back();
        return seat;
    }
    const std::vector<Seat*>& pool() const { return m_pool; }

private:
    template <class Predicate>
    Seat* findIf(Predicate predicate) const {
        auto found = std::find_if(m_seats.begin(), m_seats.end(), predicate);
        return found == m_seats.end() ? nullptr : *found;
    }

    std::vector<Seat*> m_seats;
    std::vector<Seat*> m_pool;
};

}  // namespace framework
