// The OpenID Connect provider of the networked tests: serves one issuer over
// HTTPS on loopback with the test clients (public, PKCE, loopback redirects,
// rotating refresh tokens) and one test account whose password the test
// script makes up for each run.
//
// Settings come from the environment (tests/net/servers sets them):
//   PROVIDER_PORT, PROVIDER_CERT, PROVIDER_KEY  where and with which TLS key to listen
//   PROVIDER_PASSWORD                           the test account's password
//   PROVIDER_PICTURE                            the account's picture address
import { createServer } from 'node:https';
import { generateKeyPairSync, randomBytes } from 'node:crypto';
import { readFileSync } from 'node:fs';
import Provider from 'oidc-provider';

const env = (name) => {
    const v = process.env[name];
    if (!v) {
        console.error(`provider: ${name} is not set`);
        process.exit(2);
    }
    return v;
};
const port = Number(env('PROVIDER_PORT'));
const issuer = `https://127.0.0.1:${port}`;
const password = env('PROVIDER_PASSWORD');
const picture = process.env.PROVIDER_PICTURE || '';

// Fresh signing keys for every run: one RSA key (RS256) and one P-256 key (ES256).
const signingKey = (type, options, alg) => {
    const { privateKey } = generateKeyPairSync(type, options);
    return { ...privateKey.export({ format: 'jwk' }), alg, use: 'sig', kid: `${alg.toLowerCase()}-${randomBytes(4).toString('hex')}` };
};
const jwks = {
    keys: [signingKey('rsa', { modulusLength: 2048 }, 'RS256'), signingKey('ec', { namedCurve: 'P-256' }, 'ES256')],
};

const accounts = {
    player: { sub: 'player', name: 'Street Player', email: 'player@example.org', email_verified: true, picture },
};

// A desktop app: public client, loopback redirect (any port), code flow with
// PKCE, refresh tokens. "tunnel-other" is another app of the same provider,
// for the tests of tokens meant for someone else.
const nativeClient = (client_id, alg) => ({
    client_id,
    application_type: 'native',
    token_endpoint_auth_method: 'none',
    redirect_uris: ['http://127.0.0.1/callback'],
    grant_types: ['authorization_code', 'refresh_token'],
    response_types: ['code'],
    id_token_signed_response_alg: alg,
});

const provider = new Provider(issuer, {
    clients: [nativeClient('tunnel-test', 'RS256'), nativeClient('tunnel-test-es', 'ES256'), nativeClient('tunnel-other', 'RS256')],
    jwks,
    cookies: { keys: [randomBytes(32).toString('hex')] },
    claims: { openid: ['sub'], email: ['email', 'email_verified'], profile: ['name', 'picture'] },
    // The game reads the name, e-mail and picture from the ID token.
    conformIdTokenClaims: false,
    pkce: { required: () => true },
    features: { devInteractions: { enabled: false } },
    ttl: { AccessToken: 300, AuthorizationCode: 60, IdToken: 300, RefreshToken: 3600, Grant: 3600, Interaction: 300, Session: 3600 },
    // Every refresh hands out a new refresh token and retires the old one.
    issueRefreshToken: async (ctx, client) => client.grantTypeAllowed('refresh_token'),
    rotateRefreshToken: () => true,
    findAccount: async (ctx, id) => {
        const account = accounts[id];
        if (!account) return undefined;
        return { accountId: id, claims: async () => account };
    },
    interactions: { url: (ctx, interaction) => `/interaction/${interaction.uid}` },
});

const escapeHtml = (s) => String(s).replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);

const page = (res, status, title, body) => {
    res.writeHead(status, { 'content-type': 'text/html; charset=utf-8', 'cache-control': 'no-store' });
    res.end(`<!doctype html><html><head><title>${escapeHtml(title)}</title></head><body>${body}</body></html>`);
};

const loginForm = (uid, message) =>
    `<h1>Sign in</h1>${message ? `<p id="message">${escapeHtml(message)}</p>` : ''}` +
    `<form id="login" method="post" action="/interaction/${escapeHtml(uid)}/login">` +
    `<input id="username" name="login" autocomplete="username">` +
    `<input id="password" name="password" type="password" autocomplete="current-password">` +
    `<button id="submit" type="submit">Sign in</button></form>` +
    `<form id="abort" method="post" action="/interaction/${escapeHtml(uid)}/abort">` +
    `<button id="cancel" type="submit">Cancel</button></form>`;

const readForm = (req) =>
    new Promise((resolve, reject) => {
        let data = '';
        req.setEncoding('utf8');
        req.on('data', (chunk) => {
            data += chunk;
            if (data.length > 4096) reject(new Error('form too large'));
        });
        req.on('end', () => resolve(new URLSearchParams(data)));
        req.on('error', reject);
    });

const interactions = async (req, res, uid, action) => {
    const details = await provider.interactionDetails(req, res);
    if (details.uid !== uid) return page(res, 400, 'Sign in', '<p>Unknown sign-in.</p>');
    if (details.prompt.name === 'consent') {
        // First-party test clients: the consent goes with the login, without a page.
        const grant = details.grantId
            ? await provider.Grant.find(details.grantId)
            : new provider.Grant({ accountId: details.session.accountId, clientId: details.params.client_id });
        grant.addOIDCScope(details.params.scope);
        const grantId = await grant.save();
        return provider.interactionFinished(req, res, { consent: { grantId } }, { mergeWithLastSubmission: true });
    }
    if (req.method === 'GET' && !action) return page(res, 200, 'Sign in', loginForm(uid, ''));
    if (req.method === 'POST' && action === 'login') {
        const form = await readForm(req);
        if (!accounts[form.get('login')] || form.get('password') !== password) {
            return page(res, 200, 'Sign in', loginForm(uid, 'Wrong name or password.'));
        }
        return provider.interactionFinished(req, res, { login: { accountId: form.get('login') } }, { mergeWithLastSubmission: false });
    }
    if (req.method === 'POST' && action === 'abort') {
        return provider.interactionFinished(req, res, { error: 'access_denied', error_description: 'the player cancelled' },
            { mergeWithLastSubmission: false });
    }
    return page(res, 405, 'Sign in', '<p>Not here.</p>');
};

const callback = provider.callback();
const server = createServer({ cert: readFileSync(env('PROVIDER_CERT')), key: readFileSync(env('PROVIDER_KEY')) }, (req, res) => {
    const match = /^\/interaction\/([\w-]+)(?:\/(\w+))?$/.exec(new URL(req.url, issuer).pathname);
    if (!match) return callback(req, res);
    interactions(req, res, match[1], match[2]).catch((err) => page(res, 400, 'Sign in', `<p>${escapeHtml(err.message)}</p>`));
});
server.listen(port, '127.0.0.1', () => console.log(`provider: ${issuer} ready`));
// Nothing to keep: a test server ends at once.
const stop = () => process.exit(0);
process.on('SIGTERM', stop);
process.on('SIGINT', stop);
