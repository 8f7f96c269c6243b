#pragma once

// A child object of the main window made at its first use instead of with
// the window: a start then builds none of the hidden widgets it may never
// show (the rename field, the context menu, the carousel layer). Reads like
// the plain pointer it stands for; trivially destructible, so it stays
// readable while the window's base class deletes the children.
template <typename T, typename Owner> class LazyChild
{
public:
    using Maker = T* (Owner::*)();

    LazyChild(Owner* owner, Maker make) : m_pOwner(owner), m_make(make) {}
    LazyChild(const LazyChild&) = delete;
    LazyChild& operator=(const LazyChild&) = delete;

    // The object, made now when it was not yet; null once it is gone.
    T* get()
    {
        if (!m_pObject && !m_bMade) {
            m_bMade = true;
            m_pObject = (m_pOwner->*m_make)();
        }
        return m_pObject;
    }
    operator T*() { return get(); }
    T* operator->() { return get(); }

    // The object when it has been made and is not gone; makes nothing.
    T* ifMade() const { return m_pObject; }

    // Deletes the object when it was made; it is not made again.
    void destroy()
    {
        m_bMade = true;
        T* object = m_pObject;
        m_pObject = nullptr;
        delete object;
    }

private:
    Owner* m_pOwner;
    Maker m_make;
    T* m_pObject = nullptr;
    bool m_bMade = false;
};
