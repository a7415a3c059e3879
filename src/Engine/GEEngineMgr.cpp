// The engine root arrives here.
