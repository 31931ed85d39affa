// A small OData service for the connector tests: orders with lines, basic auth, entity tags that
// must match (412) and must be sent on every change (428), a page cap smaller than a long order's
// lines, OData V4 under /odata/v4/orders (and /data/, where Finance and Operations keeps its
// entities) and V2 under /odata/v2/orders. V2 changes answer 204 without a tag, as SAP gateways
// do; V4 changes carrying bookkeeping members are refused (400); a list the clerk may not read
// ("Restricted") is refused (403); orders and their lines carry entity tags; a V4 change sending a number as text, or a V4 filter comparing
// a number with a text, is refused (400). Products
// are what a point-of-sale catalogue reads, more of them than one page holds. A second service on
// the same host (archive) holds orders of the same keys; "LinkedPages" of the orders service
// answers a page whose next link is the one the request names.
// It listens on three free ports of 127.0.0.1 and prints "listening <plain> <csrf> <expiring>"
// once it serves. On the second port the same service sits behind an SAP-style CSRF session: a GET
// or HEAD with "x-csrf-token: fetch" opens a session (cookie) and hands out its token; a change
// without both gets 403 "x-csrf-token: Required". On the third the first change of every session
// is refused that way too, as if its token had expired in between, so a client must fetch a fresh
// token and send again.
const cds = require('@sap/cds')
const express = require('express')
const crypto = require('crypto')
const http = require('http')

const sessions = new Map() // session id -> token
const refusedOnce = new Set() // sessions of the third port whose first change was refused
const changes = new Set(['POST', 'PUT', 'PATCH', 'DELETE', 'MERGE'])

function cookieOf(req, name) {
  for (const part of (req.headers.cookie || '').split(';')) {
    const [key, ...rest] = part.trim().split('=')
    if (key === name) return rest.join('=')
  }
  return undefined
}

function financeRoot(req, res, next) {
  if (req.url.startsWith('/data/')) {
    req.url = '/odata/v4/orders/' + req.url.slice('/data/'.length)
    req.originalUrl = req.url
  }
  next()
}

const ports = { csrf: -1, expiring: -1 }

function csrfSession(req, res, next) {
  const port = req.socket.localPort
  const expiring = port === ports.expiring
  if (!expiring && port !== ports.csrf) return next()
  const asked = String(req.headers['x-csrf-token'] || '')
  if ((req.method === 'GET' || req.method === 'HEAD') && asked.toLowerCase() === 'fetch') {
    let id = cookieOf(req, 'SESSION')
    if (!id || !sessions.has(id)) {
      id = crypto.randomUUID()
      res.append('Set-Cookie', `SESSION=${id}; Path=/; HttpOnly`)
    }
    const token = crypto.randomBytes(12).toString('hex')
    sessions.set(id, token)
    res.set('x-csrf-token', token)
  } else if (changes.has(req.method)) {
    const id = cookieOf(req, 'SESSION')
    const expired = expiring && id && !refusedOnce.has(id)
    if (expired) refusedOnce.add(id)
    if (!id || !sessions.has(id) || sessions.get(id) !== asked || expired) {
      return res.status(403).set('x-csrf-token', 'Required').type('text/plain').send('CSRF token validation failed')
    }
  }
  next()
}

// An SAP gateway answers a V2 change with 204 and no body and no entity tag: a client that wants
// the record's new tag reads the record again.
function v2ChangesAnswerNoContent(req, res, next) {
  if (!req.url.startsWith('/odata/v2/') || !['PUT', 'PATCH', 'MERGE'].includes(req.method)) return next()
  const writeHead = res.writeHead
  const end = res.end
  let empty = false
  res.writeHead = function (status, ...rest) {
    if (status === 200) {
      empty = true
      status = 204
      const headers = typeof rest[rest.length - 1] === 'object' ? rest[rest.length - 1] : undefined
      for (const name of ['etag', 'content-type', 'content-length']) {
        this.removeHeader(name)
        if (headers) for (const key of Object.keys(headers)) if (key.toLowerCase() === name) delete headers[key]
      }
    }
    return writeHead.call(this, status, ...rest)
  }
  res.write = function (chunk, ...rest) {
    if (!this.headersSent && this.statusCode === 200) this.writeHead(200)
    return empty ? true : Object.getPrototypeOf(this).write.call(this, chunk, ...rest)
  }
  res.end = function (chunk, ...rest) {
    if (!this.headersSent && this.statusCode === 200) this.writeHead(200)
    return empty ? end.call(this) : end.call(this, chunk, ...rest)
  }
  next()
}

// A V4 service compares a number property only with a number: "ID eq '5'" is refused (400), as
// Dynamics and SAP V4 services refuse it. (The V2 adapter's own requests are let through.)
function v4NumbersComparedWithNumbers(req, res, next) {
  if (req.method !== 'GET' || !req.url.startsWith('/odata/v4/') || req.headers['x-cds-odata-version'] === 'v2') return next()
  const filter = new URL(req.url, 'http://localhost').searchParams.get('$filter')
  if (!filter) return next()
  const numeric = new Set()
  for (const definition of Object.values(cds.model.definitions)) {
    for (const [name, element] of Object.entries(definition.elements || {}))
      if (/^cds\.(U?Int\d*|Integer\d*|Decimal|Double)$/.test(element.type || '')) numeric.add(name)
  }
  for (const match of filter.matchAll(/([A-Za-z_][A-Za-z0-9_]*)\s+(eq|ne|gt|ge|lt|le)\s+'/g)) {
    if (numeric.has(match[1]))
      return res.status(400).json({ error: { code: '400', message: `"${match[1]}" is a number; it is compared with a text` } })
  }
  next()
}

// What reached the server from its clients (not the V2 adapter's own requests), for the tests to
// read from "/_wire" (which hands the list out and empties it): method, the Host header, the path
// as sent, the If-Match header and the status answered.
const wire = []
function recordWire(req, res, next) {
  if (req.url === '/_wire') {
    res.json(wire.splice(0))
    return
  }
  if (req.headers['x-cds-odata-version'] === 'v2') return next()
  const entry = { method: req.method, host: req.headers.host || '', url: req.url, ifMatch: req.headers['if-match'] || '', status: 0 }
  wire.push(entry)
  res.on('finish', () => { entry.status = res.statusCode })
  next()
}

// A page of the orders service whose next link is whatever the request names ("next"): a server
// that writes its links anywhere, for the client to refuse.
function linkedPages(req, res, next) {
  const url = new URL(req.url, 'http://localhost')
  if (req.method !== 'GET' || !url.pathname.endsWith('/LinkedPages')) return next()
  const link = url.searchParams.get('next') || ''
  if (url.pathname.startsWith('/odata/v2/')) return res.json({ d: { results: [{ ID: 1 }], __next: link } })
  res.json({ '@odata.context': '$metadata#Orders', value: [{ ID: 1 }], '@odata.nextLink': link })
}

cds.on('bootstrap', (app) => {
  app.use(recordWire)
  app.use(linkedPages)
  app.use(financeRoot)
  app.use(v4NumbersComparedWithNumbers)
  app.use(csrfSession)
  app.use(v2ChangesAnswerNoContent)
  app.use(require('@cap-js-community/odata-v2-adapter')())
})

cds.on('serving', (srv) => {
  if (srv.name !== 'OrdersService') return
  srv.before(['UPDATE', 'DELETE'], ['Orders', 'OrderLines'], (req) => {
    if (!req.headers['if-match']) req.reject(428, 'An If-Match header is required to change an order or a line')
  })
  // A strict server: what a client read as bookkeeping ("@odata.*", "__metadata", links that were
  // not expanded) is no value of the record. (V2 bodies reach here converted by the adapter.)
  srv.before(['CREATE', 'UPDATE'], 'Orders', (req) => {
    const body = req.req && req.req.body
    if (!body || typeof body !== 'object') return
    for (const [key, value] of Object.entries(body)) {
      const link = value && typeof value === 'object' && '__deferred' in value
      if (key.startsWith('@odata.') || key === '__metadata' || link)
        return req.reject(400, `"${key}" is not a property of an order`)
    }
  })
  // A V4 service takes a number only as a JSON number, as SAP and Dynamics services do (no
  // IEEE754Compatible text): "total":"10" is refused, not read as 10. V2 writes decimals as text.
  srv.before(['CREATE', 'UPDATE'], 'Orders', (req) => {
    if (req.headers['x-cds-odata-version'] === 'v2') return
    const body = req.req && req.req.body
    if (!body || typeof body !== 'object') return
    for (const [key, element] of Object.entries(req.target.elements)) {
      const numeric = /^cds\.(U?Int\d*|Integer\d*|Decimal|Double)$/.test(element.type || '')
      if (numeric && typeof body[key] === 'string')
        return req.reject(400, `"${key}" is a number; "${body[key]}" is text`)
    }
  })
  srv.before(['CREATE', 'UPDATE'], ['Orders', 'OrderLines'], (req) => {
    req.data.revision = cds.utils.uuid()
  })
})

async function main() {
  const app = express()
  const listen = (server) => new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server.address().port)))
  // Loopback only, on ports the system picks; the test reads them from the first line.
  app.listen = function () {
    const plain = http.createServer(this)
    Promise.all([plain, http.createServer(this), http.createServer(this)].map(listen)).then(([port, csrf, expiring]) => {
      ports.csrf = csrf
      ports.expiring = expiring
      cds.emit('listening', { server: plain, url: `http://127.0.0.1:${port}` })
      process.stdout.write(`listening ${port} ${csrf} ${expiring}\n`)
    })
    return plain
  }
  await cds.server({ app, in_memory: true, index: false, favicon: false, static: false })
}

// The test that started the server holds its standard input: when that closes (the test ended,
// or died), the server goes too.
process.stdin.on('end', () => process.exit(0))
process.stdin.resume()

main().catch((e) => {
  console.error(e)
  process.exit(1)
})
